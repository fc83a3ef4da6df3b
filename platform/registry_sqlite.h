#pragma once
// Where the SQLite stand-in for the registry keeps its database.
#include <string>

namespace platform
{

// Environment variable naming the folder of the store; tests and the demo point it at a folder
// of their own.
constexpr const char *kStoreDirVariable = "KRL_STORE_DIR";
constexpr const char *kStoreFileName = "registry.sqlite";

// $KRL_STORE_DIR/registry.sqlite, else $XDG_DATA_HOME/kestrin-launcher/registry.sqlite, else
// ~/.local/share/kestrin-launcher/registry.sqlite; empty without a home (neither XDG_DATA_HOME
// nor HOME an absolute path), and then there is no store.
std::string registryStorePath();

} // namespace platform
