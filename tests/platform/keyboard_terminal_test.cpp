/*
 * Checks how bytes typed at a terminal become keystrokes, first in the decoder alone and then
 * through a pseudo-terminal. Bytes go in through feed(), which holds an unfinished escape or UTF-8
 * sequence; a later byte or pause() settles what is held, and take() hands out finished keystrokes
 * in order. A keystroke carries a code and the number of bytes it used, so lost or doubly counted
 * bytes show up. In most terminal tests a thread types on the master side once the slave side is
 * in non-canonical mode, and several tests compare the terminal's settings before and after.
 */
#include "platform/keyboard_terminal.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace key = keycode;
using platform::keydecoder;
using platform::keystroke;

// Bytes in pieces, with a pause (no byte within the short wait) after each piece.
struct decodecase {
    std::vector<std::string> pieces;
    std::vector<keystroke> keys;
};

// The pause after each piece settles a held sequence, so ESC and [A in two pieces give three keys,
// while the same bytes in one piece give one. The keystrokes of all pieces are collected in one
// list.
std::vector<keystroke> decode(const std::vector<std::string>& pieces) {
    keydecoder d;
    std::vector<keystroke> out;
    for (const std::string& p : pieces) {
        for (const char c : p) d.feed(static_cast<uint8_t>(c));
        d.pause();
        EXPECT_FALSE(d.holding()) << "a pause leaves nothing held";
        while (d.ready()) out.push_back(d.take());
    }
    return out;
}

std::string show(const std::vector<std::string>& pieces) {
    std::string s;
    for (const std::string& p : pieces) {
        for (const char c : p) {
            const auto b = static_cast<uint8_t>(c);
            char buf[8];
            // b is unsigned for the hex form: a negative char holding 0xC3 would be widened to
            // 0xFFFFFFC3, and the text would no longer fit the buffer of 8.
            std::snprintf(buf, sizeof buf, b >= 0x20 && b < 0x7F ? "%c" : "\\x%02X", b);
            s += buf;
        }
        s += " | ";
    }
    return s;
}

void expectdecodes(const decodecase& c) {
    SCOPED_TRACE(show(c.pieces));
    const std::vector<keystroke> got = decode(c.pieces);
    // A fatal assertion leaves just this function, so the indexing below stays in range and the
    // caller goes on with its next case.
    ASSERT_EQ(got.size(), c.keys.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, c.keys[i].code) << "keystroke " << i;
        EXPECT_EQ(got[i].length, c.keys[i].length) << "keystroke " << i;
    }
}

constexpr keystroke ch(char c) { return {static_cast<uint8_t>(c), 1}; }

TEST(KeyDecoder, PlainBytes) {
    // The NUL string is built with a count, since a std::string made from the literal would end at
    // that byte and be empty. It decodes to key::nul rather than 0, because 0 is what peek()
    // returns when no key waits.
    const decodecase cases[] = {
        {{"a"}, {ch('a')}},
        {{"8P"}, {ch('8'), ch('P')}},
        {{"\r"}, {{key::enter, 1}}},
        {{"\n"}, {{key::enter, 1}}},
        {{"\r\n"}, {{key::enter, 1}, {key::enter, 1}}},  // two bytes, two keys
        {{std::string(1, '\0')}, {{key::nul, 1}}},
        {{"\t\x7f\x03"}, {ch('\t'), ch('\x7f'), ch('\x03')}},
    };
    for (const auto& c : cases) expectdecodes(c);
}

TEST(KeyDecoder, LoneEscIsToldByThePause) {
    // What is held when the pause comes becomes one key with all its bytes: the five of ESC [ 1 ;
    // 5 give key::other with length 5. A held ESC by itself is key::esc. Bytes after the pause
    // start afresh, so the A that follows a cut ESC [ is a plain letter.
    const decodecase cases[] = {
        {{"\x1b"}, {{key::esc, 1}}},
        {{"\x1b\x1b"}, {{key::esc, 1}, {key::esc, 1}}},
        {{"\x1b", "\x1b"}, {{key::esc, 1}, {key::esc, 1}}},
        // ESC, a pause, then what would have made a sequence: three keys.
        {{"\x1b", "[A"}, {{key::esc, 1}, ch('['), ch('A')}},
        {{"\x1b", "8"}, {{key::esc, 1}, ch('8')}},
        // Cut short by the pause: Alt with [ or O.
        {{"\x1b[", "A"}, {{key::other, 2}, ch('A')}},
        {{"\x1bO"}, {{key::other, 2}}},
        {{"\x1b[1;5"}, {{key::other, 5}}},
    };
    for (const auto& c : cases) expectdecodes(c);
}

TEST(KeyDecoder, CursorAndFunctionKeys) {
    // The second number counts every byte, prefix and parameters included: ESC [ 1 5 ; 5 ~ is F5
    // with 7 bytes, and its modifier does not show in the code. After ESC [ a second [ does not
    // finish the key but calls for one more byte. On the application keypad p is 0 and y, nine
    // letters on, is 9.
    const decodecase cases[] = {
        {{"\x1b[A"}, {{key::up, 3}}},
        {{"\x1b[B"}, {{key::down, 3}}},
        {{"\x1b[C"}, {{key::right, 3}}},
        {{"\x1b[D"}, {{key::left, 3}}},
        {{"\x1bOA"}, {{key::up, 3}}},  // application cursor keys
        {{"\x1bOD"}, {{key::left, 3}}},
        {{"\x1b[H"}, {{key::home, 3}}},
        {{"\x1b[F"}, {{key::end, 3}}},
        {{"\x1bOH"}, {{key::home, 3}}},
        {{"\x1b[E"}, {{key::centre, 3}}},
        {{"\x1b[Z"}, {{key::backtab, 3}}},
        {{"\x1b[1~"}, {{key::home, 4}}},
        {{"\x1b[2~"}, {{key::insert, 4}}},
        {{"\x1b[3~"}, {{key::del, 4}}},
        {{"\x1b[4~"}, {{key::end, 4}}},
        {{"\x1b[5~"}, {{key::pageup, 4}}},
        {{"\x1b[6~"}, {{key::pagedown, 4}}},
        {{"\x1b[7~"}, {{key::home, 4}}},
        {{"\x1b[8~"}, {{key::end, 4}}},
        {{"\x1bOP"}, {{key::f1, 3}}},
        {{"\x1bOS"}, {{key::f4, 3}}},
        {{"\x1b[11~"}, {{key::f1, 5}}},
        {{"\x1b[15~"}, {{key::f5, 5}}},
        {{"\x1b[17~"}, {{key::f6, 5}}},
        {{"\x1b[21~"}, {{key::f10, 5}}},
        {{"\x1b[23~"}, {{key::f11, 5}}},
        {{"\x1b[24~"}, {{key::f12, 5}}},
        {{"\x1b[[A"}, {{key::f1, 4}}},  // the Linux console
        {{"\x1b[[E"}, {{key::f5, 4}}},
        // With modifiers: the same key, all bytes in it.
        {{"\x1b[1;5A"}, {{key::up, 6}}},
        {{"\x1b[1;2P"}, {{key::f1, 6}}},
        {{"\x1b[3;2~"}, {{key::del, 6}}},
        {{"\x1b[15;5~"}, {{key::f5, 7}}},
        {{"\x1bO2P"}, {{key::f1, 4}}},
        {{"\x1b[2^"}, {{key::insert, 4}}},
        // The keypad in application mode.
        {{"\x1bOM"}, {{key::enter, 3}}},
        {{"\x1bOp"}, {{'0', 3}}},
        {{"\x1bOy"}, {{'9', 3}}},
        // Sequences that name no key here are still one key each.
        {{"\x1b[200~"}, {{key::other, 6}}},
        {{"\x1b[99~"}, {{key::other, 5}}},
        {{"\x1b[~"}, {{key::other, 3}}},
        {{"\x1b[?1;2c"}, {{key::other, 7}}},
        {{"\x1b[[Z"}, {{key::other, 4}}},
        {{"\x1bO~"}, {{key::other, 3}}},
        // One after another, with nothing between.
        {{"\x1b[A\x1b[B\x1bOP8"}, {{key::up, 3}, {key::down, 3}, {key::f1, 3}, ch('8')}},
    };
    for (const auto& c : cases) expectdecodes(c);
}

TEST(KeyDecoder, AltAndBrokenSequences) {
    // A byte that cannot continue the sequence is decoded from the start instead of being
    // swallowed: in ESC [ 1 ESC [ A the first three bytes become key::other and the second ESC
    // opens the cursor key. A UTF-8 character after ESC belongs to the Alt key, so a two-byte one
    // gives length 1 + 2 = 3.
    const decodecase cases[] = {
        {{"\x1bx"}, {{key::other, 2}}},
        {{"\x1b\r"}, {{key::other, 2}}},
        {{"\x1b\x01"}, {{key::other, 2}}},
        {{"\x1b\xc3\xa9"}, {{key::other, 3}}},  // Alt with a two-byte character
        {{"\x1b\xe2\x82\xac"}, {{key::other, 4}}},
        {{"\x1b\xc3x"}, {{key::other, 2}, ch('x')}},
        {{"\x1b\x80"}, {{key::other, 2}}},
        // A byte that no sequence has ends the held one; it is a key of its own.
        {{"\x1b[1\x1b[A"}, {{key::other, 3}, {key::up, 3}}},
        {{"\x1b[1\r"}, {{key::other, 3}, {key::enter, 1}}},
        {{"\x1b[\x1b"}, {{key::other, 2}, {key::esc, 1}}},
        {{"\x1b[[1"}, {{key::other, 3}, ch('1')}},
        {{"\x1b[\xc3\xa9"}, {{key::other, 2}, {key::other, 2}}},
        {{"\x1bO\x7f"}, {{key::other, 2}, ch('\x7f')}},
    };
    for (const auto& c : cases) expectdecodes(c);
}

TEST(KeyDecoder, Utf8) {
    // Some literals are split because a hex escape takes every hex digit after it: \xc3a would be
    // read as one number, too large for a char.
    const decodecase cases[] = {
        {{"\xc3\xa9"}, {{key::other, 2}}},
        {{"\xe2\x82\xac"}, {{key::other, 3}}},
        {{"\xf0\x9f\x98\x80"}, {{key::other, 4}}},
        {{"\xc3\xa9\xc3\xa9" "a"}, {{key::other, 2}, {key::other, 2}, ch('a')}},
        // Cut short: the lead and what came of it are one key, the breaking byte another.
        {{"\xc3" "a"}, {{key::other, 1}, ch('a')}},
        {{"\xe2\x82"}, {{key::other, 2}}},
        {{"\xe2\x82\xe2\x82\xac"}, {{key::other, 2}, {key::other, 3}}},
        {{"\xc3\x1b[A"}, {{key::other, 1}, {key::up, 3}}},
        // Bytes UTF-8 never starts with: one key each.
        {{"\x80"}, {{key::other, 1}}},
        {{"\xbf\xbf"}, {{key::other, 1}, {key::other, 1}}},
        {{"\xc0\xc1"}, {{key::other, 1}, {key::other, 1}}},
        {{"\xf5\xff"}, {{key::other, 1}, {key::other, 1}}},
    };
    for (const auto& c : cases) expectdecodes(c);
}

TEST(KeyDecoder, AnEndlessSequenceIsCutAtTheLimit) {
    std::string s = "\x1b[";
    // Two prefix bytes and maxlength - 2 digits fill the limit exactly, so the key is cut there
    // and the ~ arrives as a key of its own.
    s.append(keydecoder::maxlength - 2, '1');
    s += "~";
    expectdecodes({{s}, {{key::other, keydecoder::maxlength}, ch('~')}});
    // One byte short of the limit still makes a whole key.
    std::string t = "\x1b[";
    // 2 + (maxlength - 3) + 1 bytes: the final A is the last byte the limit allows, and the key is
    // still recognised.
    t.append(keydecoder::maxlength - 3, ';');
    t += "A";
    expectdecodes({{t}, {{key::up, keydecoder::maxlength}}});
}

TEST(KeyDecoder, HoldsOnlyWhatTheNextByteMayComplete) {
    keydecoder d;
    d.feed('a');
    EXPECT_FALSE(d.holding());
    d.feed(0x1b);
    EXPECT_TRUE(d.holding());
    d.feed('[');
    EXPECT_TRUE(d.holding());
    d.feed('A');
    EXPECT_FALSE(d.holding());
    // The lead of a three-byte character is held while two finished keys wait, so holding() and
    // ready() are independent. Nothing completes it, so ready() ends false with this byte still
    // inside.
    d.feed(0xe2);
    EXPECT_TRUE(d.holding());
    ASSERT_TRUE(d.ready());
    EXPECT_EQ(d.next().code, 'a');
    EXPECT_EQ(d.next().code, 'a') << "next() leaves the keystroke waiting";
    EXPECT_EQ(d.take().code, 'a');
    EXPECT_EQ(d.take().code, key::up);
    EXPECT_FALSE(d.ready());
}

// Streams from a small generator, biased towards the bytes that start or continue
// sequences: every byte lands in exactly one keystroke, and no keystroke reads as "none".
TEST(KeyDecoder, AccountsForEveryByte) {
    const uint8_t alphabet[] = {0x1b, '[', 'O', '1', ';', '~', 'A', 'P', '[', 0xc3, 0xa9,
                                0xe2, 0x82, 0xf0, 0x9f, 0x80, 0xff, '\r', '\n', 0, 'a', ' '};
    uint32_t seed = 12345;
    for (int stream = 0; stream < 2000; ++stream) {
        keydecoder d;
        size_t fed = 0;
        size_t taken = 0;
        const int n = stream % 97 + 1;
        for (int i = 0; i < n; ++i) {
            // Unsigned arithmetic wraps at 2^32 by definition. The seed carries over from stream
            // to stream, so the streams differ and yet repeat on each run. The top 16 bits are
            // used below because the low bits of such a generator have short cycles.
            seed = seed * 1103515245U + 12345U;
            const uint32_t r = seed >> 16;
            d.feed(r % 5 == 0 ? static_cast<uint8_t>(r >> 3) : alphabet[(r >> 3) % sizeof alphabet]);
            ++fed;
            if (r % 11 == 0) d.pause();
            while (d.ready()) {
                const keystroke k = d.take();
                ASSERT_NE(k.code, 0);
                ASSERT_GE(k.length, 1);
                ASSERT_LE(k.length, keydecoder::maxlength);
                taken += k.length;
            }
        }
        // Forces out a sequence that the last byte left open; without this its bytes would be
        // missing from taken and the totals would differ.
        d.pause();
        while (d.ready()) taken += d.take().length;
        ASSERT_EQ(taken, fed) << "stream " << stream;
    }
}

// The back end on a real pseudo-terminal.
class TerminalKeys : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(::tcgetattr(slave, &before), 0);
    }
    void TearDown() override {
        // The thread uses both descriptors, so it is joined before they are closed. Destroying a
        // std::thread that is still joinable would also end the program.
        if (writer.joinable()) writer.join();
        if (master >= 0) ::close(master);
        ::close(slave);
    }

    bool waiting() const {
        termios t{};
        ::tcgetattr(slave, &t);
        return (t.c_lflag & (ICANON | ECHO)) == 0;
    }

    // Types `bytes` once the keyboard waits with the terminal in non-canonical mode.
    void typewhenwaiting(std::string bytes) {
        writer = std::thread([this, bytes] {
            // Bytes typed in canonical mode would be kept back until a newline. The loop gives up
            // after 20000 rounds of 500 microseconds, at least 10 seconds, and types anyway.
            for (int i = 0; i < 20000 && !waiting(); ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            if (::write(master, bytes.data(), bytes.size()) < 0) return;
        });
    }

    bool sameasbefore() const {
        termios t{};
        ::tcgetattr(slave, &t);
        // Compared field by field, so padding in the structure cannot matter; the line speeds are
        // not compared.
        return t.c_iflag == before.c_iflag && t.c_oflag == before.c_oflag &&
               t.c_cflag == before.c_cflag && t.c_lflag == before.c_lflag &&
               std::memcmp(t.c_cc, before.c_cc, sizeof t.c_cc) == 0;
    }

    int master = -1;
    int slave = -1;
    termios before{};
    std::thread writer;
};

TEST_F(TerminalKeys, WaitsInNonCanonicalModeAndGivesTheSettingsBack) {
    platform::terminalkeys keys(slave);
    const struct {
        const char* typed;
        uint16_t code;
    } cases[] = {
        {"8", '8'},
        {"\x1b[A", key::up},
        {"\xc3\xa9", key::other},
        {"\x1b", key::esc},  // told apart by the short wait
        {"\r", key::enter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typewhenwaiting(c.typed);
        EXPECT_EQ(keys.wait(), c.code);
        // Joined in each round, since assigning the next thread to a writer that is still joinable
        // would end the program.
        writer.join();
        EXPECT_TRUE(sameasbefore());
        EXPECT_FALSE(waiting());
    }
}

TEST_F(TerminalKeys, TakesOnlyTheBytesOfOneKey) {
    platform::terminalkeys keys(slave);
    typewhenwaiting("8Pxyz");
    EXPECT_EQ(keys.wait(), '8');
    writer.join();
    // The rest is still on the terminal, not inside the program.
    termios t = before;
    // Without canonical mode read() needs no newline, and with VMIN and VTIME at 0 it returns at
    // once with what is there. The poll and the short sleep below therefore give the remaining
    // bytes time to arrive.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);
    char buf[16] = {};
    pollfd p{slave, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const ssize_t n = ::read(slave, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "Pxyz");
}

TEST_F(TerminalKeys, PeekLeavesTheKeyWaiting) {
    // The terminal already non-canonical without echo, so typed bytes are there at once.
    termios t = before;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);
    // The reference for sameasbefore() moves to the changed settings, so the last check asks
    // whether peek() and wait() gave those back.
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    platform::terminalkeys keys(slave);
    EXPECT_EQ(keys.peek(), 0) << "nothing typed yet";
    ASSERT_EQ(::write(master, "\x1b[Bq", 4), 4);
    pollfd p{slave, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A peeked key keeps its place: it comes again from the next peek() and from wait(), and q
    // shows up after that.
    EXPECT_EQ(keys.peek(), key::down);
    EXPECT_EQ(keys.peek(), key::down);
    EXPECT_EQ(keys.wait(), key::down);
    EXPECT_EQ(keys.peek(), 'q');
    EXPECT_EQ(keys.wait(), 'q');
    EXPECT_EQ(keys.peek(), 0);
    EXPECT_TRUE(sameasbefore());
}

TEST_F(TerminalKeys, AHangUpAnswersEscFromThenOn) {
    platform::terminalkeys keys(slave);
    typewhenwaiting("7");
    EXPECT_EQ(keys.wait(), '7');
    writer.join();
    ::close(master);  // the hang-up also discards whatever was typed and not yet read
    // Keeps TearDown() from closing the descriptor a second time.
    master = -1;
    // A hang-up gives the same code as a typed ESC, so the result alone does not tell them apart.
    // peek() gives it too instead of 0, so a caller that polls for a key also gets an answer.
    EXPECT_EQ(keys.wait(), key::esc);
    EXPECT_EQ(keys.wait(), key::esc);
    EXPECT_EQ(keys.peek(), key::esc);
}

}  // namespace
