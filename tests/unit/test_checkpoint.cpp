// Checkpoints at the editor's menu, restored in place. A host takes one each time the program
// waits at the menu with something changed, and restores the one before at an undo. The program
// then polls again and goes on from the restored state. A session with a step undone must leave
// the screen and the scene F8 saves exactly as a session that never made the step leaves them.
// Also: a byte changed copies only its chunk, and no checkpoint is taken while a file is open.
#include "common/same_bytes.h"
#include "dos_calls.h"
#include "editor_sessions.h"
#include "fake_host.h"
#include "host/run/options.h"
#include "host/run/run_host.h"
#include "host/run/tape.h"
#include "pc98/dos_crt.h"
#include "pc98/machine.h"
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/video.h"
#include "run_in_host.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One item of a session: a tape step, or an undo or a redo.
struct Item {
    enum class Kind { Step, Undo, Redo } kind = Kind::Step;
    host::TapeStep step;
};

// The session's text is tape lines, with lines "undo" and "redo" among them.
std::vector<Item> parseSession(const std::string& text) {
    std::vector<Item> items;
    std::istringstream in(text);
    std::string line, tapeText;
    auto flush = [&] {
        host::Tape tape;
        std::string error;
        if (!host::parseTape(tapeText, tape, error)) std::abort();
        for (host::TapeStep& s : tape.steps) items.push_back({Item::Kind::Step, std::move(s)});
        tapeText.clear();
    };
    while (std::getline(in, line)) {
        if (line == "undo" || line == "redo") {
            flush();
            items.push_back({line == "undo" ? Item::Kind::Undo : Item::Kind::Redo, {}});
        } else {
            tapeText += line + "\n";
        }
    }
    flush();
    return items;
}

bool sameText(const std::vector<pc98::TextLine>& a, const std::vector<pc98::TextLine>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].bytes != b[i].bytes || a[i].attributes != b[i].attributes) return false;
    return true;
}

// A headless host in virtual time that plays a session. At each wait at the menu it takes a
// checkpoint when the state changed since the last one. An undo waits for the menu and restores
// the checkpoint before the last; a redo restores the one undone last.
class CheckpointHost : public host::RunHost {
  public:
    CheckpointHost(const host::Options& options, std::vector<Item> items)
        : RunHost(options), items_(std::move(items)) {}
    uint64_t now() override { return time_; }
    void waitUntil(uint64_t deadline) override {
        if (deadline > time_) time_ = deadline;
    }
    void presentFrame() override {}
    bool showsFrames() override { return false; }
    void bell() override {}
    bool inputIdle() override {
        if (next_ < items_.size() && items_[next_].kind != Item::Kind::Step) {
            // An undo waits for the menu. A session that never comes back to it fails.
            if (++idlesBeforeMenu_ > 1000) std::exit(5);
            return false;
        }
        // Input waits one idle poll for the menu's test of the keyboard. So a step that ends at
        // the menu is seen there before the next input begins another.
        if (!menuSeen_ && !deferred_) {
            deferred_ = true;
            return false;
        }
        deferred_ = false;
        menuSeen_ = false;
        while (next_ < items_.size() && items_[next_].kind == Item::Kind::Step) {
            bool input = false;
            for (const host::TapeEvent& e : items_[next_++].step.events) {
                if (e.kind == host::TapeEvent::Kind::Shot) {
                    std::string error;
                    if (!saveScreenshot(e.path, error)) std::exit(4);
                    continue;
                }
                if (e.kind == host::TapeEvent::Kind::Key || e.kind == host::TapeEvent::Kind::Text)
                    keysSince_ = true;
                input = deliverEvent(e) || input;
            }
            endInputBatch();
            if (input) return true;
        }
        if (next_ < items_.size()) return false;
        deliverClose();
        endInputBatch();
        return true;
    }
    // The menu: a checkpoint when a step ended, then the undos and redos due.
    void pressOrKeyAwaited() override {
        noteMenu();
        idlesBeforeMenu_ = 0;
        menuSeen_ = true;
        while (next_ < items_.size() && items_[next_].kind != Item::Kind::Step) {
            const bool undo = items_[next_++].kind == Item::Kind::Undo;
            std::vector<pc98::Checkpoint>& from = undo ? history_ : undone_;
            std::vector<pc98::Checkpoint>& to = undo ? undone_ : history_;
            if (from.size() < (undo ? 2u : 1u)) continue;
            to.push_back(std::move(from.back()));
            from.pop_back();
            pc98::restoreCheckpoint(history_.back());
            pc98::readDisplayPage(planes_);
            text_ = pc98::textScreenLines();
        }
    }

  protected:
    void tapeEnded() override {}

  private:
    // A wait at the menu ends a step when a key was typed since the last one, or the screen
    // changed (a hair planted: its guide line and the count on the menu bar), and the state
    // differs from the last checkpoint's. A hair dropped with the right button changes neither.
    void noteMenu() {
        static uint8_t planes[4][32000];
        pc98::readDisplayPage(planes);
        std::vector<pc98::TextLine> text = pc98::textScreenLines();
        const bool screenChanged =
            std::memcmp(planes, planes_, sizeof planes) != 0 || !sameText(text, text_);
        if (!history_.empty() && !keysSince_ && !screenChanged) return;
        pc98::Checkpoint c;
        const pc98::Checkpoint* last = history_.empty() ? nullptr : &history_.back();
        // No file is open at the menu.
        if (!pc98::takeCheckpoint(c, last)) std::exit(6);
        keysSince_ = false;
        if (last && c.blocks == last->blocks) return;
        std::memcpy(planes_, planes, sizeof planes);
        text_ = std::move(text);
        history_.push_back(std::move(c));
        undone_.clear(); // a new step drops what could have been redone
    }

    std::vector<Item> items_;
    size_t next_ = 0;
    std::vector<pc98::Checkpoint> history_, undone_;
    uint64_t time_ = 0;
    int idlesBeforeMenu_ = 0;
    bool menuSeen_ = false, deferred_ = false;
    bool keysSince_ = false;
    uint8_t planes_[4][32000] = {};
    std::vector<pc98::TextLine> text_;
};

[[noreturn]] void play(const std::string& session) {
    host::Options options = test::editorSessionOptions();
    CheckpointHost runner(options, parseSession(session));
    test::runProgramIn(runner, options);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The hair colour the sessions begin with: yellow, so that hairs show on the black page.
const char* const yellow = "key F5\nkey LEFT\nkey LEFT\nkey RETURN\n";

// What a session leaves: the screen at its end and the scene it saved.
struct Outcome {
    std::string screen, scene;
};

Outcome outcomeOf(const std::string& session) {
    // The tape's end closes the machine: status 1.
    EXPECT_EXIT(play(std::string(yellow) + session +
                     "move 0 0\nshot end.png\nkey F8\ntext SCENE.HAI\nkey RETURN\n"),
                testing::ExitedWithCode(1), "");
    Outcome o{fileText("end.png"), fileText("SCENE.HAI")};
    std::remove("end.png");
    std::remove("SCENE.HAI");
    return o;
}

const char* const hairA = "move 200 200; press left\nrelease left\nmove 300 120\npress left\n"
                          "release left\n";
const char* const hairB = "move 400 300; press left\nrelease left\nmove 420 200\npress left\n"
                          "release left\n";
const char* const hairC = "move 100 350; press left\nrelease left\nmove 60 250\npress left\n"
                          "release left\n";
const char* const dropped = "move 500 100; press left\nrelease left\nmove 520 60\npress right\n"
                            "release right\n";
const char* const denser = "key F2\nkey UP\nkey UP\nkey RETURN\n";
const char* const grown = "key F1\nkey RETURN\n";
const char* const erased = "key F6\nkey RETURN\n";
const char* const pictureLoaded = "key F7\ntext HEAD\nkey RETURN\n";
const char* const pictureMissing = "key F7\ntext NOSUCH\nkey RETURN\nkey ESC\n";
const char* const sceneSaved = "key F8\ntext OTHER.HAI\nkey RETURN\n";
const char* const paletteChanged = "key F9\nkey RIGHT\nkey UP\nkey UP\nkey RETURN\n";

struct UndoCase {
    const char* what;
    std::string withUndo; // a session with a step undone, or undone and redone
    std::string without;  // the same session without that step, or without the undo
};

void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.what;
}

class CheckpointDeathTest : public testing::TestWithParam<UndoCase> {};

TEST_P(CheckpointDeathTest, LeavesWhatTheSessionWithoutTheStepLeaves) {
    const UndoCase& c = GetParam();
    test::TempDir dir;
    for (const char* plane : {".B1", ".R1", ".G1", ".E1", ".ALG"})
        std::filesystem::copy_file(std::string(VILO_SOURCE_DIR) + "/assets/samples/HEAD" + plane,
                                   std::string("HEAD") + plane);
    const Outcome undone = outcomeOf(c.withUndo);
    const Outcome plain = outcomeOf(c.without);
    ASSERT_FALSE(plain.screen.empty());
    ASSERT_FALSE(plain.scene.empty());
    EXPECT_TRUE(undone.screen == plain.screen) << c.what << ": the screens differ";
    EXPECT_EQ(undone.scene, plain.scene) << c.what;
}

std::string cat(std::initializer_list<const char*> parts) {
    std::string s;
    for (const char* p : parts) s += p;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CheckpointDeathTest,
    testing::Values(
        UndoCase{"a hair", cat({hairA, hairB, "undo\n", hairC}), cat({hairA, hairC})},
        UndoCase{"two hairs", cat({hairA, hairB, hairC, "undo\nundo\n"}), cat({hairA})},
        UndoCase{"a dropped hair is no step", cat({hairA, dropped, hairB, "undo\n"}),
                 cat({hairA, dropped})},
        UndoCase{"the density", cat({hairA, denser, "undo\n", hairB}), cat({hairA, hairB})},
        UndoCase{"the colour", cat({yellow, "undo\n", hairA}), cat({hairA})},
        UndoCase{"a growth", cat({hairA, grown, "undo\n", hairB, grown}),
                 cat({hairA, hairB, grown})},
        UndoCase{"the hairs erased", cat({hairA, hairB, erased, "undo\n", hairC}),
                 cat({hairA, hairB, hairC})},
        UndoCase{"the palette", cat({hairA, paletteChanged, "undo\n"}), cat({hairA})},
        UndoCase{"a picture loaded", cat({hairA, pictureLoaded, "undo\n", hairB}),
                 cat({hairA, hairB})},
        UndoCase{"a picture not found", cat({hairA, pictureMissing, "undo\n", hairB}),
                 cat({hairA, hairB})},
        UndoCase{"a scene saved", cat({hairA, sceneSaved, "undo\n", hairB}), cat({hairA, hairB})},
        UndoCase{"undone past a picture loaded", cat({pictureLoaded, hairA, "undo\n", hairB}),
                 cat({pictureLoaded, hairB})},
        UndoCase{"undone and redone", cat({hairA, grown, hairB, "undo\nundo\nredo\nredo\n"}),
                 cat({hairA, grown, hairB})},
        UndoCase{"a redo after a hair dropped", cat({hairA, hairB, "undo\n", dropped, "redo\n"}),
                 cat({hairA, hairB, dropped})},
        UndoCase{"a redo dropped by a new step", cat({hairA, hairB, "undo\n", hairC, "redo\n"}),
                 cat({hairA, hairC})}));

// A byte changed in memory or VRAM: the next checkpoint copies the one chunk that holds it and
// the table of that chunk's block, and shares every other chunk and block. A restore of the
// later checkpoint puts the changed byte in place, a restore of the first puts it back. The bytes
// sit at a chunk's first and last byte and between its words, so that a compare that skips any of
// them fails. The last byte of VRAM lies in the last chunk of the last block, which may hold
// fewer chunks than the others.
struct ChangedByte {
    const char* what;
    uint8_t* (*at)();
};

void PrintTo(const ChangedByte& c, std::ostream* os) {
    *os << c.what;
}

// The chunks of a checkpoint, in order.
std::vector<const pc98::CheckpointChunk*> chunksOf(const pc98::Checkpoint& c) {
    std::vector<const pc98::CheckpointChunk*> chunks;
    for (const auto& block : c.blocks)
        for (const auto& chunk : block->chunks)
            if (chunk) chunks.push_back(chunk.get());
    return chunks;
}

// How many places hold other pointers in `a` than in `b`.
template <typename T> int differing(const std::vector<T>& a, const std::vector<T>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) ++n;
    return n;
}

class CheckpointChunks : public testing::TestWithParam<ChangedByte> {};

TEST_P(CheckpointChunks, CopyOnlyTheChunkChanged) {
    test::FakeHost host;
    test::powerOn(host);
    uint8_t* const at = GetParam().at();
    const uint8_t before = *at;
    const uint8_t changed = static_cast<uint8_t>(before ^ 0x5A);
    pc98::Checkpoint first, second, third;
    ASSERT_TRUE(pc98::takeCheckpoint(first, nullptr));
    ASSERT_TRUE(pc98::takeCheckpoint(second, &first));
    EXPECT_TRUE(second.blocks == first.blocks) << "nothing changed, nothing copied";
    *at = changed;
    ASSERT_TRUE(pc98::takeCheckpoint(third, &second));
    ASSERT_EQ(third.blocks.size(), second.blocks.size());
    EXPECT_EQ(differing(third.blocks, second.blocks), 1) << "blocks copied";
    const std::vector<const pc98::CheckpointChunk*> chunks = chunksOf(third);
    ASSERT_EQ(chunks.size(), chunksOf(second).size());
    EXPECT_EQ(differing(chunks, chunksOf(second)), 1) << "chunks copied";
    pc98::restoreCheckpoint(first);
    EXPECT_EQ(*at, before);
    pc98::restoreCheckpoint(third);
    EXPECT_EQ(*at, changed);
    pc98::restoreCheckpoint(first);
    EXPECT_EQ(*at, before);
}

constexpr size_t chunk = pc98::checkpointChunk;
// A chunk of memory: segment 3000h starts one.
constexpr size_t memoryChunk = 0x30000 + 4 * chunk;
static_assert(0x30000 % chunk == 0);

INSTANTIATE_TEST_SUITE_P(
    Bytes, CheckpointChunks,
    testing::Values(
        ChangedByte{"a chunk's first byte", [] { return pc98::memory::raw() + memoryChunk; }},
        ChangedByte{"a chunk's last byte",
                    [] { return pc98::memory::raw() + memoryChunk + chunk - 1; }},
        ChangedByte{"the last byte of a word",
                    [] { return pc98::memory::raw() + memoryChunk + 7; }},
        ChangedByte{"the first byte of a group's second word",
                    [] { return pc98::memory::raw() + memoryChunk + 8; }},
        ChangedByte{"a byte within a group",
                    [] { return pc98::memory::raw() + memoryChunk + 64 + 21; }},
        ChangedByte{"a byte in a later chunk",
                    [] { return pc98::memory::raw() + memoryChunk + 3 * chunk + 500; }},
        ChangedByte{"memory's last byte",
                    [] { return pc98::memory::raw() + pc98::memory::rawSize - 1; }},
        ChangedByte{"VRAM's first byte", [] { return &pc98::video::page(0).plane[0][0]; }},
        ChangedByte{"VRAM's last byte",
                    [] { return &pc98::video::page(1).plane[3][pc98::video::planeBytes - 1]; }}));

// The word-wise compare tells any one byte apart, whatever the length (groups of eight words,
// then single bytes) and however the runs lie against a word's bounds.
TEST(SameBytes, TellsEveryByteApart) {
    for (size_t bytes : {0u, 1u, 7u, 8u, 63u, 64u, 255u, 256u, 257u, 600u})
        for (size_t shift : {0u, 1u, 5u}) {
            std::vector<uint8_t> a(bytes + shift), b(bytes + shift + 3);
            for (size_t i = 0; i < bytes; ++i)
                a[shift + i] = b[3 + i] = static_cast<uint8_t>(i * 7);
            const uint8_t* x = a.data() + shift;
            uint8_t* y = b.data() + 3;
            EXPECT_TRUE(sameBytes(x, y, bytes)) << bytes << " bytes, shifted " << shift;
            for (size_t i = 0; i < bytes; ++i) {
                y[i] ^= 0x80;
                EXPECT_FALSE(sameBytes(x, y, bytes)) << "byte " << i << " of " << bytes;
                y[i] ^= 0x80;
            }
        }
}

// A checkpoint is refused while a file is open, through a handle or a stream, and taken again
// once it is closed. A refused one leaves what it was given as it was.
struct OpenFile {
    const char* what;
    std::function<std::function<void()>()> open; // opens the file; returns what closes it
};

void PrintTo(const OpenFile& c, std::ostream* os) {
    *os << c.what;
}

std::function<void()> handleOpened(uint8_t function, uint8_t access) {
    const test::DosResult r = test::dosOpenOrCreate(function, "FILE.TXT", access);
    if (r.failed) return nullptr;
    return [handle = r.ax] { test::dosClose(handle); };
}

std::function<void()> streamOpened(const char* mode) {
    pc98::DosStream* stream = pc98::streamOpen("FILE.TXT", mode);
    if (!stream) return nullptr;
    return [stream] { pc98::streamClose(stream); };
}

class CheckpointRefused : public testing::TestWithParam<OpenFile> {};

TEST_P(CheckpointRefused, WhileAFileIsOpen) {
    test::TempDir dir;
    test::writeDisk("FILE.TXT", "some text\r\n");
    test::FakeHost host;
    test::powerOn(host);
    pc98::Checkpoint first, refused;
    ASSERT_TRUE(pc98::takeCheckpoint(first, nullptr));
    refused = first;
    const std::function<void()> close = GetParam().open();
    ASSERT_TRUE(close) << "the file did not open";
    EXPECT_FALSE(pc98::takeCheckpoint(refused, nullptr));
    EXPECT_TRUE(refused.blocks == first.blocks) << "a refused checkpoint changed what it was given";
    close();
    pc98::Checkpoint after;
    EXPECT_TRUE(pc98::takeCheckpoint(after, &first));
    EXPECT_EQ(after.blocks.size(), first.blocks.size());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CheckpointRefused,
    testing::Values(OpenFile{"a handle opened to read", [] { return handleOpened(0x3D, 0); }},
                    OpenFile{"a handle opened to write", [] { return handleOpened(0x3D, 1); }},
                    OpenFile{"a handle created", [] { return handleOpened(0x3C, 0); }},
                    OpenFile{"a stream read", [] { return streamOpened("r"); }},
                    OpenFile{"a stream written", [] { return streamOpened("w"); }}));

} // namespace
