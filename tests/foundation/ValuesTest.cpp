#include <gtest/gtest.h>

#include "foundation/Geometry.h"
#include "foundation/JsonValue.h"
#include "foundation/Log.h"
#include "foundation/Url.h"

TEST(Geometry, RectangleTextRoundTripsAndGarbageIsZero) {
    Rect negative{{-1440, -2.25}, {320, 400}};
    EXPECT_EQ(stringFromRect(negative), "{{-1440, -2.25}, {320, 400}}");
    EXPECT_EQ(rectFromString(stringFromRect(negative)), negative);
    EXPECT_TRUE(rectFromString("").isZero());
    EXPECT_TRUE(rectFromString("garbage").isZero());
    EXPECT_EQ(rectFromString("{{1, 2}}"), (Rect{{1, 2}, {0, 0}}));
}

TEST(Log, AddressesLoseQueryFragmentAndCredentials) {
    EXPECT_EQ(Log::address("https://user@mail.example.com:8443/inbox?token=abc#top"),
              "https://mail.example.com:8443/inbox");
    EXPECT_EQ(Log::address("https://u:secret@h.example/p").find("secret"), std::string::npos);
    EXPECT_EQ(Log::address("data:text/plain,private"), "data:");
    EXPECT_EQ(Log::address("not an address ?q=1"), "(an address)");
}

TEST(Url, ReadsLikeThePlatformUrlClass) {
    auto url = Url::parse("https://user@mail.example.com:8443/inbox?q=1#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "mail.example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/inbox");
    EXPECT_EQ(url->query(), "q=1");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_EQ(url->user(), "user");
    EXPECT_EQ(url->absoluteString(), "https://user@mail.example.com:8443/inbox?q=1#top");
    EXPECT_EQ(Url::parse("http://example.com")->port(), std::nullopt);

    // Not URLs: blanks, non-ASCII, a stray percent sign.
    EXPECT_FALSE(Url::parse("two words"));
    EXPECT_FALSE(Url::parse("https://exa mple.com"));
    EXPECT_FALSE(Url::parse("https://example.com/\xc3\xa9"));
    EXPECT_FALSE(Url::parse("https://example.com/100%"));

    // Without a scheme: a relative URL that is only a path.
    auto relative = Url::parse("httpbin.org");
    ASSERT_TRUE(relative);
    EXPECT_FALSE(relative->isAbsolute());
    EXPECT_EQ(relative->path(), "httpbin.org");

    auto mail = Url::parse("mailto:someone@example.com");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme(), "mailto");
}

TEST(JsonValue, WrongTypesReadAsAbsent) {
    nlohmann::json object = {{"flag", true}, {"one", 1},  {"text", "YES"}, {"list", {1, 2}},
                             {"big", 1e300}, {"neg", -5}, {"real", 2.75},  {"null", nullptr}};
    EXPECT_EQ(json_value::boolean(object, "list"), std::nullopt);
    EXPECT_EQ(json_value::boolean(object, "null"), std::nullopt);
    EXPECT_EQ(json_value::string(object, "one"), std::nullopt);
    EXPECT_EQ(json_value::number(object, "text"), std::nullopt);
    EXPECT_EQ(json_value::integer(object, "real"), 2);
    EXPECT_EQ(json_value::integer(object, "big"), std::numeric_limits<long long>::max());
    EXPECT_EQ(json_value::unsignedInteger(object, "neg"), static_cast<unsigned long long>(-5));
    EXPECT_EQ(json_value::boolean(nlohmann::json::array(), "flag"), std::nullopt);
    EXPECT_EQ(json_value::member(nlohmann::json("text"), "flag"), nullptr);
}
