// Fault injection in front of the real folder.
#include "tests/support/folder_files.h"

#include <algorithm>
#include <stdexcept>

namespace talvorin::testing {

// Puts a gate in front of the real folder: each operation that returns an error code asks
// InjectedError first, and reaches the disk only when the answer is 0. A nonzero answer goes
// straight back, leaving the output arguments as they were. Faults queue in the order they were
// injected, so a second one for the same operation starts counting only when the first is used up.
void FaultyStorage::InjectFailure(FileOperation operation, int error_number, int times, int after) {
  // Zero means no failure to the callers of InjectedError, so a fault carrying it would use up
  // attempts unseen.
  if (error_number <= 0) throw std::invalid_argument("an injected failure needs an errno value");
  if (times > 0) faults_.push_back(Fault{operation, error_number, times, after});
}

int FaultyStorage::InjectedError(FileOperation operation) {
  auto fault = std::find_if(faults_.begin(), faults_.end(),
                            [&](const Fault& each) { return each.operation == operation; });
  if (fault == faults_.end()) return 0;
  // The attempts let through are counted down before any failure: with after 1 and times 2, the
  // first attempt passes, the second and third fail, and the fourth passes again.
  if (fault->after > 0) {
    --fault->after;
    return 0;
  }
  // Copied out first, because erasing the used-up fault leaves the iterator invalid.
  int error_number = fault->error_number;
  if (--fault->times == 0) faults_.erase(fault);
  return error_number;
}

int FaultyStorage::Open(const std::string& name, FileAccess access, int& descriptor) {
  if (int injected = InjectedError(FileOperation::Open)) return injected;
  return disk_.Open(name, access, descriptor);
}

int FaultyStorage::ReadAt(int descriptor, char* buffer, std::size_t size, std::int64_t offset,
                          std::size_t& got) {
  if (int injected = InjectedError(FileOperation::Read)) return injected;
  return disk_.ReadAt(descriptor, buffer, size, offset, got);
}

int FaultyStorage::WriteAt(int descriptor, std::string_view bytes, std::int64_t offset) {
  if (int injected = InjectedError(FileOperation::Write)) return injected;
  return disk_.WriteAt(descriptor, bytes, offset);
}

int FaultyStorage::Size(int descriptor, std::int64_t& size) {
  if (int injected = InjectedError(FileOperation::Length)) return injected;
  return disk_.Size(descriptor, size);
}

int FaultyStorage::Lock(int descriptor) {
  if (int injected = InjectedError(FileOperation::Lock)) return injected;
  return disk_.Lock(descriptor);
}

int FaultyStorage::Unlock(int descriptor) {
  if (int injected = InjectedError(FileOperation::Lock)) return injected;
  return disk_.Unlock(descriptor);
}

int FaultyStorage::Exists(const std::string& name, bool& exists) {
  if (int injected = InjectedError(FileOperation::Open)) return injected;
  return disk_.Exists(name, exists);
}

int FaultyStorage::WriteTemporary(const std::string& name, std::string_view bytes,
                                  std::string& temporary) {
  if (int injected = InjectedError(FileOperation::Write)) return injected;
  return disk_.WriteTemporary(name, bytes, temporary);
}

int FaultyStorage::LinkNew(const std::string& temporary, const std::string& name, bool& linked) {
  if (int injected = InjectedError(FileOperation::Open)) return injected;
  return disk_.LinkNew(temporary, name, linked);
}

}  // namespace talvorin::testing
