// The library is built without exceptions, so Boost reports its failures
// here. Only an internal fault reaches it (a failed allocation inside the
// graph library, or a cycle the linker's own check let through).
#include <boost/assert/source_location.hpp>
#include <cstdlib>
#include <exception>

namespace boost {

void throw_exception(const std::exception&) { std::_Exit(-2); }

void throw_exception(const std::exception&, const boost::source_location&) { std::_Exit(-2); }

}  // namespace boost
