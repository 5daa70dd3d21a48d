// An object store that passes every call to another one: derive from it and
// override the calls a test wants to watch or make fail.
#pragma once

#include "platform/object_store.h"

namespace quorvel::platform {

// Each call goes to target_ with its arguments unchanged, and results, handles and out-parameters
// come back as the target gave them, so a handle opened through the wrapper is the target's own.
// An override sees only calls made through the wrapper: what the target calls on itself does not
// come back here.
class ObjectStoreWrapper : public IObjectStore {
 public:
  // target must outlive the wrapper.
  explicit ObjectStoreWrapper(IObjectStore& target) : target_(target) {}
  IObjectStore& Target() const { return target_; }

  // The default for flags is repeated because C++ takes default arguments from the static type the
  // call is made through.
  CeHandle CeOpenDatabase(CEOID* oid, std::u16string_view name, CEPROPID sortProperty, uint32_t flags = 0) override {
    return target_.CeOpenDatabase(oid, name, sortProperty, flags);
  }
  CEOID CeCreateDatabase(std::u16string_view name, uint32_t dbType, std::span<const SortOrderSpec> sortOrders) override {
    return target_.CeCreateDatabase(name, dbType, sortOrders);
  }
  // A derived class that declares just one CeSeekDatabase hides the other overload for calls
  // through its own type.
  CEOID CeSeekDatabase(CeHandle h, uint32_t kind, uint32_t value, uint32_t* index = nullptr) override {
    return target_.CeSeekDatabase(h, kind, value, index);
  }
  CEOID CeSeekDatabase(CeHandle h, uint32_t kind, const CePropVal& value, uint32_t* index = nullptr) override {
    return target_.CeSeekDatabase(h, kind, value, index);
  }
  CEOID CeReadRecordProps(CeHandle h, uint32_t flags, uint16_t* count, std::span<const CEPROPID> propIds,
                          PropBuffer& buffer) override {
    return target_.CeReadRecordProps(h, flags, count, propIds, buffer);
  }
  CEOID CeWriteRecordProps(CeHandle h, CEOID oid, std::span<const CePropVal> values) override {
    return target_.CeWriteRecordProps(h, oid, values);
  }
  bool CeDeleteRecord(CeHandle h, CEOID oid) override { return target_.CeDeleteRecord(h, oid); }
  bool CeDeleteDatabase(CEOID oid) override { return target_.CeDeleteDatabase(oid); }
  bool CeOidGetInfo(CEOID oid, CeOidInfo& info) override { return target_.CeOidGetInfo(oid, info); }
  bool CeCloseHandle(CeHandle h) override { return target_.CeCloseHandle(h); }
  bool BeginTransaction() override { return target_.BeginTransaction(); }
  bool CommitTransaction() override { return target_.CommitTransaction(); }
  void RollbackTransaction() override { target_.RollbackTransaction(); }
  // The code is the target's, so an override that fails a call without forwarding it must override
  // this too if the caller is to see a matching code.
  uint32_t GetLastError() const override { return target_.GetLastError(); }

 private:
  IObjectStore& target_;
};

}  // namespace quorvel::platform
