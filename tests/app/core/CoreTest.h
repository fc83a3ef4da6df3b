#pragma once
// What the core tests share: the child modes in which a case runs as a launcher start of its own
// (the instance flag, the store's connection and its notices are the process's), and the game
// key as a line of text.
#include "app/core/Message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace coretest
{

// "none", "filled" (exactly the first-run fill), "error N" when the key cannot be listed, or
// "held:" with each value as name=text, in name order.
std::string gameKeyState();

// A message box as one line: caption|icon (i or -)|prompt, the prompt's line breaks as " / ".
std::string boxLine(const app::Message &message);

// Whether each line matches the pattern at its place (fnmatch: * for any text), and as many.
::testing::AssertionResult linesMatch(const std::vector<std::string> &lines,
                                      const std::vector<std::string> &patterns);

// The modes of StartupAndPlayTest.cpp; -1 for arguments that are none of them.
int startupChildMain(int argc, char **argv);

} // namespace coretest
