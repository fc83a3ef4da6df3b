#pragma once
// Address resolution: a host name or dotted IPv4 text to the dotted text of its first IPv4
// address; the empty text for every failure.
#include <array>
#include <string>

namespace net
{

std::string GetIP(std::string sHostName);

// "b0.b1.b2.b3", each byte as a plain unsigned number.
std::string FormatDottedQuad(const std::array<unsigned char, 4> &bytes);

} // namespace net
