#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

// `wildmane store ...`: args are the words after `store`. Returns the exit code: 0 done, 1 the file or
// key could not be used, 2 bad usage or a bad value. Never throws.
int RunStoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace app
