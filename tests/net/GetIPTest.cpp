// Address resolution over the platform's host look-up (Linux, and Windows' wsock32 under Wine).
#include "net/GetIP.h"

#include <gtest/gtest.h>

namespace
{

TEST(GetIPTest, DottedTextComesBackAsTheSameFourNumbers)
{
    for (const char *text :
         {"127.0.0.80", "203.0.113.7", "0.0.0.0", "255.255.255.255", "10.0.255.0", "1.2.3.4"})
        EXPECT_EQ(net::GetIP(text), text);
}

// Only a text written as the result is written comes back as it is; the look-up reads the rest.
TEST(GetIPTest, DottedTextsWrittenOtherwiseAreLookedUp)
{
    const std::pair<const char *, const char *> cases[] = {{"127.1", "127.0.0.1"},
                                                           {"127.0.0.010", "127.0.0.8"}};
    for (const auto &[text, result] : cases)
        EXPECT_EQ(net::GetIP(text), result) << text;
}

TEST(GetIPTest, NameGivesItsFirstIPv4Address)
{
    EXPECT_EQ(net::GetIP("localhost"), "127.0.0.1");
}

TEST(GetIPTest, NameThatCannotBeLookedUpGivesTheEmptyText)
{
    // The top-level name "invalid" is reserved, so no real host can make this look-up succeed.
    EXPECT_EQ(net::GetIP("no-such-host.invalid"), "");
    EXPECT_EQ(net::GetIP("::1"), ""); // no IPv4 address
}

TEST(GetIPTest, CallsAreIndependent)
{
    std::string host = "203.0.113.9";
    EXPECT_EQ(net::GetIP(host), "203.0.113.9");
    EXPECT_EQ(host, "203.0.113.9");
    // A failed look-up between two good ones shows that neither result leaks into the next call.
    EXPECT_EQ(net::GetIP("no-such-host.invalid"), "");
    EXPECT_EQ(net::GetIP(host), "203.0.113.9");
    EXPECT_EQ(net::GetIP("10.1.1.1"), "10.1.1.1");
}

TEST(FormatDottedQuadTest, Table)
{
    // The first byte is the leftmost number, and none is padded: {1, 10, 100, 200} covers one, two
    // and three digits.
    const std::pair<std::array<unsigned char, 4>, const char *> cases[] = {
        {{0, 0, 0, 0}, "0.0.0.0"},           {{255, 255, 255, 255}, "255.255.255.255"},
        {{127, 0, 0, 1}, "127.0.0.1"},       {{10, 0, 255, 0}, "10.0.255.0"},
        {{1, 10, 100, 200}, "1.10.100.200"}, {{9, 99, 199, 254}, "9.99.199.254"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(net::FormatDottedQuad(bytes), text);
}

} // namespace
