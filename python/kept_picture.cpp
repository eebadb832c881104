// kept_picture.cpp: ge.Picture and ge.source_at.
//
// A Source holds a call's arguments; the kept picture and source_at take a
// record as a list stores it (a constant source's level turned round, a
// radius's magnitude), which the core makes from them (StoredSource).
#include "kept_picture.h"

#include "arguments.h"
#include "core.h"
#include "gil.h"
#include "pixels.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace py = pybind11;

namespace gradient_python {

namespace {

std::string box_text(const GradientBox& box) {
    return "(" + std::to_string(box.left) + ", " + std::to_string(box.top) + ", " + std::to_string(box.width) +
           ", " + std::to_string(box.height) + ")";
}

// The kept picture with the lock that lets one thread at a time use it
// while the GIL is released.
//
// A call that holds the lock takes the GIL between tiles to run signal
// handlers: a handler's call on the same picture, on the same thread, can
// neither wait for the lock (its holder waits for the handler) nor go in
// (the call under way is not done with the picture), and is refused.
//
// Fork: a thread that holds a picture's lock holds it without the GIL and
// lets it go before it takes the GIL again, so the thread that forks (with
// the GIL) takes every live picture's lock first, and the child starts with
// none held; a fork waits for the pictures' calls under way to end. A
// picture whose lock the forking thread holds itself (a signal handler's
// fork) is between two tiles of its call: the child goes on with that call
// as the parent does. The set of live pictures is kept under the GIL.
class KeptPicture;
std::set<KeptPicture*> live_pictures;

class KeptPicture {
public:
    KeptPicture(const std::vector<SceneSource>& records, int32_t width, int32_t height, int32_t left, int32_t top)
        : width_(width), height_(height) {
        without_gil([&] {
            const ScopedList list(records);
            picture_ = gradient_picture_start(list.get(), width, height, left, top);
            if (picture_ == nullptr) {
                throw last_refusal();
            }
        });
        live_pictures.insert(this);
    }
    ~KeptPicture() {
        live_pictures.erase(this);
        gradient_picture_stop(picture_);
    }

    // Every live picture's lock, taken with the GIL held: a lock that is
    // busy is let go of again, with the others, while the GIL is released
    // for the holder to end its call, so the set never changes under the
    // loop and nothing waits for a lock with the GIL held.
    static void lock_all() {
        for (;;) {
            bool all = true;
            for (KeptPicture* picture : live_pictures) {
                if (picture->held_here()) {
                    continue;
                }
                if (!picture->lock_.try_lock()) {
                    all = false;
                    break;
                }
                locked_for_fork.push_back(picture);
            }
            if (all) {
                return;
            }
            unlock_all();
            without_gil([] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
        }
    }
    static void unlock_all() {
        for (KeptPicture* picture : locked_for_fork) {
            picture->lock_.unlock();
        }
        locked_for_fork.clear();
    }
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;

    int32_t count() {
        return with_lock([&] { return gradient_picture_count(picture_); });
    }

    std::tuple<int32_t, int32_t, int32_t, int32_t> set(int32_t index, const Maybe<StoredSource>& source) {
        GradientBox changed{};
        with_lock([&] {
            if (gradient_picture_set(picture_, index, source.none ? nullptr : &source.value.record, &changed) != 0) {
                throw last_refusal();
            }
        });
        return {changed.left, changed.top, changed.width, changed.height};
    }

    py::array_t<uint8_t> resolve(const Maybe<Box>& box_value) {
        GradientBox box{0, 0, width_, height_};
        if (!box_value.none) {
            box = inside_box(box_value.value.box);
        }
        ByteLayout layout{};
        py::array_t<uint8_t> array = new_rgb_array(box.width, box.height, &layout);
        if (box.width == 0 || box.height == 0) {
            return array;
        }
        with_lock([&] {
            write_tiles(box.width, box.height,
                        [&](uint32_t* words, int32_t x, int32_t y, int32_t width, int32_t height) {
                            const GradientBox tile{box.left + x, box.top + y, width, height};
                            return gradient_picture_resolve(picture_, &tile, words, 4 * width) == 0;
                        },
                        layout, Failure::partial);
        });
        return array;
    }

private:
    bool held_here() const { return holder_.load() == std::this_thread::get_id(); }

    // work() with the lock held and the GIL released; RuntimeError where
    // this thread holds the lock already.
    template <typename Work>
    auto with_lock(Work&& work) -> decltype(work()) {
        if (held_here()) {
            throw std::runtime_error("the picture is in use by a call on this thread that Python code interrupted");
        }
        return without_gil([&] {
            const std::lock_guard<std::mutex> held(lock_);
            const Holder holder(holder_);
            return work();
        });
    }

    // The thread that holds the lock, from when it has it until it lets go.
    struct Holder {
        explicit Holder(std::atomic<std::thread::id>& holder) : holder_(holder) {
            holder_.store(std::this_thread::get_id());
        }
        ~Holder() { holder_.store(std::thread::id()); }
        std::atomic<std::thread::id>& holder_;
    };

    static std::vector<KeptPicture*> locked_for_fork;

    // A box inside the region, as set gives it: (left, top, width, height);
    // an empty one (set's "nothing changed") resolves to an empty array.
    GradientBox inside_box(const GradientBox& box) const {
        const bool inside = box.left >= 0 && box.top >= 0 && box.width >= 0 && box.height >= 0 &&
                            int64_t{box.left} + box.width <= width_ &&
                            int64_t{box.top} + box.height <= height_;
        if (!inside) {
            throw py::value_error("box " + box_text(box) + " is not inside the " + std::to_string(width_) +
                                  " x " + std::to_string(height_) + " picture");
        }
        return box;
    }

    int32_t width_;
    int32_t height_;
    GradientPicture* picture_ = nullptr;
    std::mutex lock_;
    std::atomic<std::thread::id> holder_{};
};

std::vector<KeptPicture*> KeptPicture::locked_for_fork;

}  // namespace

void define_kept_picture(py::module_& module) {
    static const std::string doc =
        "The picture of a scene kept between changes: set(index, source or None) changes, adds (index "
        "len(picture)) or removes one source and returns the box (left, top, width, height) whose pixels "
        "may differ; resolve(box=None) gives the box's pixels (the whole picture by default) as a "
        "(height, width, 3) uint8 array, always those of render of the current sources. At most "
        "SUMS_WIDTH_MAX (" + std::to_string(GRADIENT_SUMS_WIDTH_MAX) + ") pixels wide.";
    using Self = Built<KeptPicture>;
    py::class_<KeptPicture>(module, "Picture", doc.c_str())
        .def(py::init([](const Scene& scene, Int32<names::width> width, Int32<names::height> height,
                         Int32<names::left> left, Int32<names::top> top) {
                 return new KeptPicture(scene.records, width.value, height.value, left.value, top.value);
             }),
             py::arg("scene"), py::arg("width"), py::arg("height"), py::kw_only(), py::arg("left") = 0,
             py::arg("top") = 0)
        .def("__len__", [](Self self) { return self.value->count(); })
        .def("set", [](Self self, Int32<names::index> index, const Maybe<StoredSource>& source) {
                 return self.value->set(index.value, source);
             }, py::arg("index"), py::arg("source"))
        .def("resolve", [](Self self, const Maybe<Box>& box) { return self.value->resolve(box); },
             py::arg("box") = py::none());

    // os.fork's handlers (see KeptPicture).
    const py::cpp_function before([] { KeptPicture::lock_all(); });
    const py::cpp_function after([] { KeptPicture::unlock_all(); });
    py::module_::import("os").attr("register_at_fork")(py::arg("before") = before,
                                                       py::arg("after_in_parent") = after,
                                                       py::arg("after_in_child") = after);

    module.def(
        "source_reach",
        [](const StoredSource& source, Int32<names::left> left, Int32<names::top> top, Int32<names::width> width,
           Int32<names::height> height) {
            GradientBox box{};
            if (gradient_source_reach(&source.record, left.value, top.value, width.value, height.value, &box) != 0) {
                throw last_refusal();
            }
            return std::make_tuple(box.left, box.top, box.width, box.height);
        },
        py::arg("source"), py::arg("left"), py::arg("top"), py::arg("width"), py::arg("height"),
        "The box (left, top, width, height) of the width x height region from (left, top), in the region's "
        "coordinates, that holds every pixel the source can change; (0, 0, 0, 0) where it changes none.");

    module.def(
        "source_at",
        [](const StoredSource& source, Int32<names::x> x, Int32<names::y> y) {
            int32_t reached = 0;
            int32_t channels[3] = {0, 0, 0};
            gradient_source_at(&source.record, x.value, y.value, &reached, channels);
            return std::make_tuple(reached != 0, std::make_tuple(channels[0], channels[1], channels[2]));
        },
        py::arg("source"), py::arg("x"), py::arg("y"),
        "One source's term of the law at picture pixel (x, y): (reached, (red, green, blue)), what it adds "
        "to the channel sums (negative where it takes away), wrapping at 32 bits.");
}

}  // namespace gradient_python
