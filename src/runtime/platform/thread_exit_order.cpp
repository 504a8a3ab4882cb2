// MinGW-w64's GCC keeps thread_local objects in emulated TLS and runs their
// destructors from a per-thread key of its own, created when the first such
// object is constructed, which is always after emulated TLS has made its key.
// Thread exit runs the keys in creation order, so the storage of the thread's
// objects (the result strings among them) would be freed before their
// destructors run on it. Registering one thread-exit destructor while the
// library loads, before anything touches a thread_local, creates the
// destructors' key first. protobuf's own initialisers touch emulated TLS at
// the first user priority, so this one runs just ahead of them.
#if defined(__MINGW32__)
#include <cxxabi.h>

extern "C" char __dso_handle;

namespace rova {
namespace {

void NoCleanup(void*) {}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wprio-ctor-dtor"
__attribute__((constructor(100))) void CreateThreadExitKeyFirst() {
  abi::__cxa_thread_atexit(NoCleanup, nullptr, &__dso_handle);
}
#pragma GCC diagnostic pop

}  // namespace
}  // namespace rova
#endif
