// Writing a filter's configuration back into a VirtualDub script: the Config lines of one of its
// filters replaced by a new call, or a filter added at the end. Every other line stays as it is.
#pragma once

#include <string>
#include <string_view>

#include "tovra/cli_script.h"

namespace tovra {

// `text` with the Config lines of `parsed.filters[index]` (ParseVirtualDubScript of `text`)
// replaced by one line calling `call` ("Config(3, 1, 5)"), in the place of the first of them,
// or after the filter's Add line when it had none.
std::string ReplaceFilterConfig(std::string_view text, const ScriptChain& parsed, size_t index,
                                std::string_view call);

// `text` with filter `definitionName` added at its end and configured by `call` (none when
// `call` is empty).
std::string AppendFilter(std::string_view text, const ScriptChain& parsed,
                         std::string_view definitionName, std::string_view call);

// `text` in double quotes with backslashes and quotes escaped, as scripts write strings.
std::string ScriptStringLiteral(std::string_view text);

}  // namespace tovra
