#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime.h"
#include "core/thread_results.h"

namespace rova {

// One line "name : count\r\n" per meta name of the live instances, the most
// numerous first. Built under the handle-table lock, so no instance comes or
// goes while its name is asked for.
const std::string& RovaRuntime::GetObjectsCountOverview() {
  std::lock_guard<std::recursive_mutex> lock(handle_table_mutex);
  std::string& text = OverviewResult();
  text.clear();
  HashMap<std::string, uint32_t> counts;
  handle_table.ForEach(
      [&counts](const RovaInstance* instance) { ++counts[instance->GetMetaName()]; });
  std::vector<std::pair<std::string, uint32_t>> lines(counts.begin(), counts.end());
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
    return static_cast<int32_t>(a.second) > static_cast<int32_t>(b.second);
  });
  for (const auto& [name, count] : lines) {
    text += name;
    text += " : ";
    text += std::to_string(count);
    text += "\r\n";
  }
  return text;
}

}  // namespace rova
