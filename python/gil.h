// gil.h: the GIL let go while the engine works, and taken back.
//
// Python ends a daemon thread that asks for the GIL once the interpreter is
// finalising by unwinding its stack (pthread_exit), and an unwinding that
// meets a destructor that takes the GIL (pybind11's gil_scoped_release)
// aborts the process. So the GIL is taken back by a plain call after the
// work, never by a destructor, and a thread that would take it back once
// finalising has begun sleeps instead, for good: the process is ending
// around it.
#ifndef PYTHON_GIL_H
#define PYTHON_GIL_H

#include <pybind11/pybind11.h>

#include <cxxabi.h>

#include <chrono>
#include <thread>
#include <type_traits>
#include <utility>

namespace gradient_python {

// Sleeps for good where the interpreter is finalising.
inline void stay_out_if_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    const bool finalizing = Py_IsFinalizing() != 0;
#else
    const bool finalizing = _Py_IsFinalizing() != 0;
#endif
    while (finalizing) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

inline void take_gil_back(PyThreadState* state) {
    stay_out_if_finalizing();
    PyEval_RestoreThread(state);
}

// work() run with the GIL released; its result, or its exception, once the
// GIL is held again.
template <typename Work>
auto without_gil(Work&& work) -> decltype(work()) {
    PyThreadState* const state = PyEval_SaveThread();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            take_gil_back(state);
        } else {
            auto result = work();
            take_gil_back(state);
            return result;
        }
    } catch (abi::__forced_unwind&) {
        throw;  // the thread is ending without the GIL
    } catch (...) {
        take_gil_back(state);
        throw;
    }
}

// The GIL held for a moment on a thread that released it, as
// gil_scoped_acquire holds it, where the interpreter is not finalising.
class GilForAMoment {
public:
    GilForAMoment() { stay_out_if_finalizing(); }
    GilForAMoment(const GilForAMoment&) = delete;
    GilForAMoment& operator=(const GilForAMoment&) = delete;

private:
    pybind11::gil_scoped_acquire held_;
};

}  // namespace gradient_python

#endif
