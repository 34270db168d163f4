// The user's home folder, for the settings and files the stand-ins keep
// there.
#pragma once

#include <string>

namespace win32 {

// $HOME when it holds an absolute path, else the home folder the user
// database gives for the effective user; empty when neither is known.
std::string HomeFolder();

} // namespace win32
