// Helpers shared by the native tests.
#pragma once

#include <filesystem>

namespace ledgrin::test {

// A fresh, uniquely named folder under the system temp folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace ledgrin::test
