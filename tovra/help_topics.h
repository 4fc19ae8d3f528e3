// The texts of 'tovra help TOPIC': how chains are built, the pixel formats and files, and
// VirtualDub scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovra {

struct HelpTopic {
  std::string_view name;
  std::string_view summary;  // one line for the list of topics
  std::string_view text;
};

const std::vector<HelpTopic>& HelpTopics();
// The topic called `name`, or null.
const HelpTopic* FindHelpTopic(std::string_view name);
// "Help topics:" and one line per topic.
std::string HelpTopicList();

}  // namespace tovra
