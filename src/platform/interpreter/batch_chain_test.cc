/*
 * Checks the byte form of a chain request in both directions: encoding from the current shift on,
 * decoding again, and refusing bytes that hold no whole request. Only the two pure functions run
 * here, with no pipe and no environment variable.
 */
#include "platform/interpreter/batch_chain.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(ChainRequest, RoundTripsFromTheCurrentShift) {
  BatchArguments args;
  args.values = {"vlm", "MAIN.MNU", "", "日本.txt"};
  // Shift 1 leaves "vlm" out, so four values encode with the count 3.
  args.shift = 1;
  std::string bytes = EncodeChainRequest("/opt/bin/vlm.bat", args);
  EXPECT_EQ(bytes, "3\0/opt/bin/vlm.bat\0MAIN.MNU\0\0日本.txt\0"s);
  std::string path;
  BatchArguments decoded;
  // Starting from 5 proves that decoding resets the shift.
  decoded.shift = 5;
  // A second request behind the first is not taken.
  ASSERT_TRUE(DecodeChainRequest(bytes + "1\0/x.bat\0x\0"s, &path, &decoded));
  EXPECT_EQ(path, "/opt/bin/vlm.bat");
  EXPECT_EQ(decoded.values, (std::vector<std::string>{"MAIN.MNU", "", "日本.txt"}));
  EXPECT_EQ(decoded.shift, 0u);
}

TEST(ChainRequest, RejectsWhatIsNotWhole) {
  std::string path;
  BatchArguments args;
  EXPECT_FALSE(DecodeChainRequest("", &path, &args));
  const std::string broken[] = {
      "2\0/a.bat\0vlm\0"s,    // one argument short
      "1\0/a.bat\0vlm"s,       // cut inside the last field
      "1\0\0vlm\0"s,          // no path
      "x\0/a.bat\0vlm\0"s,    // no count
      "\0/a.bat\0"s,
  };
  for (const std::string& bytes : broken) {
    // A refused request must leave the caller's path as it was.
    path = "kept";
    EXPECT_FALSE(DecodeChainRequest(bytes, &path, &args)) << testing::PrintToString(bytes);
    EXPECT_EQ(path, "kept");
  }
  ASSERT_TRUE(DecodeChainRequest("0\0/a.bat\0"s, &path, &args));
  EXPECT_TRUE(args.values.empty());
}

}  // namespace
