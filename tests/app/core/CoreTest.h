#pragma once
// The child modes of the core tests, in which a case runs as a launcher start of its own (the
// instance flag, the store's connection and its notices belong to a process).

namespace coretest
{

// The modes of StartupAndPlayTest.cpp; -1 for arguments that are none of them.
int startupChildMain(int argc, char **argv);

} // namespace coretest
