#include "door/downloads/transfer_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TransferCommand, PlaceholdersAreFilledOnceEachInUpperCaseOnly) {
  // The second port of a 38400 bps connection on node 3.
  const TransferConnection connection{1, 3, 38400};
  const struct {
    const char* commandLine;
    const char* filled;
  } cases[] = {
      {"sz -b *B -p *P -c *C -n *N *F", "sz -b 38400 -p 1 -c 2 -n 3 Writers.Ans"},
      {"dsz port *C speed *B sz *F", "dsz port 2 speed 38400 sz Writers.Ans"},
      {"xfer *P *P *F", "xfer 1 *P Writers.Ans"},
      {"xfer *c *p *n *b *F", "xfer *c *p *n *b Writers.Ans"},
      {"xfer *F *F", "xfer Writers.Ans *F"},
      {"xfer *F*B", "xfer Writers.Ans38400"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> filled =
        FillTransferCommand(c.commandLine, connection, "Writers.Ans");
    ASSERT_TRUE(filled.has_value()) << c.commandLine;
    EXPECT_EQ(*filled, c.filled) << c.commandLine;
  }
}

TEST(TransferCommand, WithoutAnUpperCaseFilePlaceholderThereIsNoCommand) {
  for (const char* commandLine : {"sz -b", "sz *f", "sz * F", ""}) {
    EXPECT_FALSE(FillTransferCommand(commandLine, {0, 1, 2400}, "Writers.Ans")) << commandLine;
  }
}

TEST(TransferCommand, FileNameIsFilledInLastAsItStands) {
  // A name holding placeholder text is not filled in itself.
  EXPECT_EQ(FillTransferCommand("sz *F *B", {0, 1, 9600}, "*C*B.Ans"), "sz *C*B.Ans 9600");
}

TEST(TransferCommand, SplitsAtSingleBlanks) {
  using Words = std::vector<std::string>;
  const struct {
    const char* command;
    Words words;
  } cases[] = {
      {"sz", {"sz"}},
      {"sz Writers.Ans", {"sz", "Writers.Ans"}},
      {"sz  -b Writers.Ans", {"sz", "", "-b", "Writers.Ans"}},
      {"sz Writers.Ans ", {"sz", "Writers.Ans", ""}},
      {" sz", {"", "sz"}},
  };
  for (const auto& c : cases) {
    const TransferArguments split = SplitTransferCommand(c.command);
    EXPECT_EQ(split.words, c.words) << c.command;
    EXPECT_FALSE(split.limitReached) << c.command;
  }
}

TEST(TransferCommand, TwentiethArgumentTakesTheRest) {
  auto words = [](int count) {
    std::string text = "prog";
    for (int i = 1; i <= count; ++i) {
      text += " w" + std::to_string(i);
    }
    return text;
  };
  const TransferArguments nineteen = SplitTransferCommand(words(19));
  EXPECT_EQ(nineteen.words.size(), 20u);
  EXPECT_FALSE(nineteen.limitReached);

  const TransferArguments twenty = SplitTransferCommand(words(20));
  EXPECT_EQ(twenty.words.size(), 21u);
  EXPECT_EQ(twenty.words.back(), "w20");
  EXPECT_TRUE(twenty.limitReached);

  // The program and 24 words: the 20th argument holds words 20 to 24 with their blanks.
  const TransferArguments many = SplitTransferCommand(words(24) + "  end");
  ASSERT_EQ(many.words.size(), 21u);
  EXPECT_EQ(many.words[0], "prog");
  EXPECT_EQ(many.words[19], "w19");
  EXPECT_EQ(many.words[20], "w20 w21 w22 w23 w24  end");
  EXPECT_TRUE(many.limitReached);
}

}  // namespace
