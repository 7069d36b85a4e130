#pragma once

// COM as the layer and the Win32 windows use it: a thread's COM for the
// lifetime of an object, and interface pointers released by their owner.

#include <objbase.h>

#include <memory>

namespace platform {

// COM for the calling thread while this object lives. A thread that has it
// already keeps it as it is (whatever its apartment); otherwise it gets a
// single-threaded apartment, left again by the destructor, which must run on
// the same thread.
class ComForThisThread {
 public:
  ComForThisThread() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComForThisThread() {
    // S_FALSE (COM was there already) counts as well: every successful call
    // is balanced by one CoUninitialize.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComForThisThread(const ComForThisThread&) = delete;
  ComForThisThread& operator=(const ComForThisThread&) = delete;

  // False when the thread has no COM to work with.
  bool Ready() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};

// One reference to a COM object, released with its owner.
template <typename Interface>
using ComPointer = std::unique_ptr<Interface, ComRelease>;

// Creates an in-process object of class `id` and asks it for `interfaceId`;
// null with `result` set when either fails.
template <typename Interface>
ComPointer<Interface> CreateComObject(const CLSID& id, const IID& interfaceId, HRESULT& result) {
  void* object = nullptr;
  result = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, interfaceId, &object);
  return ComPointer<Interface>(SUCCEEDED(result) ? static_cast<Interface*>(object) : nullptr);
}

}  // namespace platform
