#include "support/test_support.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace ledgrin::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ledgrin-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temp folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace ledgrin::test
