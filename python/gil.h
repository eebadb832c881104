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

inline bool finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing() != 0;
#else
    return _Py_IsFinalizing() != 0;
#endif
}

// Whether this thread let the GIL go with finalising already begun: then
// it is the thread that finalises (no other runs Python code by then; a
// __del__ at the end may call the engine), and takes the GIL back as usual.
inline thread_local bool let_go_while_finalizing = false;

// Sleeps for good where the interpreter began finalising while this thread
// was without the GIL.
inline void stay_out_if_finalizing() {
    while (!let_go_while_finalizing && finalizing()) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

// work() run with the GIL released; its result, or its exception, once the
// GIL is held again.
template <typename Work>
auto without_gil(Work&& work) -> decltype(work()) {
    const bool outer = let_go_while_finalizing;
    let_go_while_finalizing = finalizing();
    PyThreadState* const state = PyEval_SaveThread();
    const auto take_gil_back = [&] {
        stay_out_if_finalizing();
        PyEval_RestoreThread(state);
        let_go_while_finalizing = outer;
    };
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            take_gil_back();
        } else {
            auto result = work();
            take_gil_back();
            return result;
        }
    } catch (abi::__forced_unwind&) {
        throw;  // the thread is ending without the GIL
    } catch (...) {
        take_gil_back();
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
