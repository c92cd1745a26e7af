// The editor and files: text imports with their separators and disguises,
// quoting at the quote margin, a binary import that Python's uudecoder
// reads back, the picker, short names and folders, export of the paste
// buffer, the block and the whole text, appending, and the spell checker
// run as an argument vector.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "config/edit_settings.h"
#include "config/key_names.h"
#include "services/globals.h"
#include "tests/compose/editor/editor_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

using namespace line_type;

namespace {

namespace fs = std::filesystem;
using ktr_test::EditorTest;
using Lines = std::vector<std::string>;

class EditorFiles : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    saved_mode_ = input_field_mode;
    input_field_mode = 2;  // as start-up sets it: a typed name replaces the offered one
    dir_ = (env.cfg.dir / "files").string();
    fs::create_directories(dir_);
  }
  void TearDown() override {
    input_field_mode = saved_mode_;
    Editfreebuffers();
    EditorTest::TearDown();
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string p = dir_ + "/" + name;
    ktr_test::write_file(p, bytes);
    return p;
  }
  // Keys that answer the name prompt with `text`.
  static std::vector<kkey> answer(const std::string& text) {
    std::vector<kkey> k = typed(text);
    k.push_back(KEY_ENTER);
    return k;
  }
  // The text after importing with `keys` queued, the cursor on line `at`.
  Lines imported(const Lines& before, int at, const std::vector<kkey>& keys) {
    ReaderMsg m;
    lines(m, before);
    auto e = editor(m);
    place(*e, at, 0);
    for (kkey k : keys) kbd_stuff(k);
    EditImportText(*e);
    kbd_clear_stuffed();
    EXPECT_EQ(e->thisrow, e->countrow(e->currline));
    return texts(m);
  }
  std::string dir_;
  int32_t saved_mode_ = 1;
};

TEST_F(EditorFiles, ATextImportIsDisguisedAndFramed) {
  const std::string p = file("notes.txt",
                             "first\tline\r\n--- a tearline\r\n * Origin: somewhere\r\nSEEN-BY: 1/2\r\nsoft\x8d" "cr\r\nno end");
  EDIT->softcr_char = '_';
  env.cfg.cfg.import_cut_line = "=== Cut @FILE ===";
  EXPECT_EQ(imported({"top\n", "bottom\n"}, 0, answer(p)),
            Lines({"top\n", "=== Cut notes.txt ===\n", "first line\n", "-+- a tearline\n", " + Origin: somewhere\n",
                   "SEEN+BY: 1/2\n", "soft_cr\n", "no end\n", "=== Cut notes.txt ===\n", "bottom\n"}));
  // An end text of its own; without separators nothing frames the text.
  env.cfg.cfg.import_end_line = "=== End ===";
  EXPECT_EQ(imported({"\n"}, 0, answer(p)).back(), "=== End ===\n");
  env.cfg.cfg.import_cut_line.clear();
  env.cfg.cfg.import_end_line.clear();
  EXPECT_EQ(imported({"\n"}, 0, answer(file("one.txt", "just this\n"))), Lines({"\n", "just this\n"}));
}

TEST_F(EditorFiles, AQuotedImportWrapsAtTheQuoteMargin) {
  env.cfg.cfg.import_cut_line.clear();
  const std::string p = file("q.txt", "one two three four five six seven\n");
  ReaderMsg m;
  lines(m, {"\n"});
  auto e = editor(m);
  e->quote_margin = 20;
  for (kkey k : answer(">" + p)) kbd_stuff(k);
  EditImportText(*e);
  EXPECT_EQ(texts(m), Lines({"\n", " > one two three\n", " > four five six\n", " > seven\n"}));
  for (const Line* l = FirstLine(m.line_list)->next; l; l = l->next) EXPECT_TRUE(l->type & LINE_QUOT);
}

TEST_F(EditorFiles, ABinaryImportIsUuencodedAsPythonDecodesIt) {
  env.cfg.cfg.import_cut_line.clear();
  for (size_t size : {size_t{0}, size_t{44}, size_t{45}, size_t{90}, size_t{1000}}) {
    std::string bytes;
    uint32_t seed = static_cast<uint32_t>(size) + 7;
    for (size_t i = 0; i < size; ++i) {
      seed = seed * 1103515245u + 12345u;
      bytes += static_cast<char>(seed >> 24);
    }
    const std::string p = file("data.bin", bytes);
    const Lines got = imported({"\n"}, 0, answer("#" + p));
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[1], "begin 644 data.bin\n");
    EXPECT_EQ(got[got.size() - 2], "`\n");
    EXPECT_EQ(got.back(), "end\n");
    std::string uu;
    for (size_t i = 2; i + 2 < got.size(); ++i) {
      EXPECT_LE(got[i].size(), 62u);
      uu += got[i];
    }
    const std::string in = (env.cfg.dir / "uu.txt").string(), out = (env.cfg.dir / "uu.out").string();
    ktr_test::write_file(in, uu);
    const std::string script =
        "import binascii,sys\n"
        "data=b''.join(binascii.a2b_uu(l) for l in open(sys.argv[1],'rb').read().splitlines())\n"
        "open(sys.argv[2],'wb').write(data)\n";
    ASSERT_EQ(ktr_test::run_program({"python3", "-c", script, in, out}, (env.cfg.dir / "py.log").string(), 60), 0)
        << ktr_test::read_file((env.cfg.dir / "py.log").string());
    EXPECT_EQ(ktr_test::read_file(out), bytes) << size;
  }
}

TEST_F(EditorFiles, FilesComeFromThePickerShortNamesAndFolders) {
  env.cfg.cfg.import_cut_line.clear();
  fs::create_directories(dir_ + "/only");
  file("only/picked.txt", "from the picker\n");
  FileAliasEntry alias;
  alias.short_name = "notes";
  alias.path = file("aliased.txt", "by its short name\n");
  env.cfg.cfg.file_aliases = {alias};
  // The folder lists ".", ".." and the file: End and Enter take the file.
  const std::vector<kkey> pick_last{KEY_END, KEY_ENTER};
  std::vector<kkey> by_folder = answer(dir_ + "/only");
  by_folder.insert(by_folder.end(), pick_last.begin(), pick_last.end());
  EXPECT_EQ(imported({"\n"}, 0, by_folder), Lines({"\n", "from the picker\n"}));
  std::vector<kkey> by_mask = answer(dir_ + "/only/*.TXT");
  by_mask.insert(by_mask.end(), pick_last.begin(), pick_last.end());
  EXPECT_EQ(imported({"\n"}, 0, by_mask), Lines({"\n", "from the picker\n"}));
  EXPECT_EQ(imported({"\n"}, 0, answer("NOTES")), Lines({"\n", "by its short name\n"}));
  // Esc in the picker, Esc at the prompt and a file that is not there
  // import nothing.
  std::vector<kkey> esc = answer(dir_ + "/only");
  esc.push_back(KEY_ESC);
  EXPECT_EQ(imported({"\n"}, 0, esc), Lines({"\n"}));
  EXPECT_EQ(imported({"\n"}, 0, {KEY_ESC}), Lines({"\n"}));
  std::vector<kkey> missing = answer(dir_ + "/missing.txt");
  missing.push_back(KEY_SPACE);  // the notice " Couldn't open ... "
  EXPECT_EQ(imported({"\n"}, 0, missing), Lines({"\n"}));
  // The name answered is offered next time.
  EXPECT_EQ(env.settings().importpath, dir_ + "/missing.txt");
}

TEST_F(EditorFiles, ExportWritesTheBlockThePasteBufferOrTheText) {
  ReaderMsg m;
  lines(m, {"one\n", "two ", "soft\n", "three\n", "four\n"});
  auto e = editor(m);
  const std::string out = dir_ + "/out.txt";
  const auto export_with = [&](const std::string& name) {
    for (kkey k : answer(name)) kbd_stuff(k);
    EditExportText(*e);
    kbd_clear_stuffed();
  };
  export_with(out);
  EXPECT_EQ(ktr_test::read_file(out), "\none\ntwo \nsoft\nthree\nfour\n");
  // The block as Copy and Cut take it: the anchor below the cursor, the
  // cursor line included.
  place(*e, 3, 0);
  EditBlockAnchor(*e);
  place(*e, 1, 0);
  export_with(out);
  EXPECT_EQ(ktr_test::read_file(out), "\ntwo \nsoft\nthree\n");
  // '+' appends; the paste buffer goes first when it holds lines.
  EditBlockCopy(*e);
  place(*e, 0, 0);
  EditBlockAnchor(*e);  // moves the anchor and empties the paste buffer
  EditBlockAnchor(*e);  // and off
  EditBlockAnchor(*e);
  EditBlockCopy(*e);
  export_with("+" + out);
  EXPECT_EQ(ktr_test::read_file(out), "\ntwo \nsoft\nthree\n\none\n");
  // Esc exports nothing.
  kbd_stuff(KEY_ESC);
  EditExportText(*e);
  EXPECT_EQ(ktr_test::read_file(out), "\ntwo \nsoft\nthree\n\none\n");
}

TEST_F(EditorFiles, F8LoadsTheEditorFile) {
  ktr_test::write_file((env.cfg.dir / "KESTRO.MSG").string(), "loaded first\r\nand second\r\n");
  ReaderMsg m;
  lines(m, {"typed\n"});
  EXPECT_EQ(run(m, {KEY_F8, KEY_ALT_S}), EDIT_QUIT_SAVE);
  EXPECT_EQ(texts(m), Lines({"loaded first\n", "and second\n"}));
}

class SpellChecker : public EditorFiles {
 protected:
  void SetUp() override {
    EditorFiles::SetUp();
    // A home folder whose name a shell would split or end at.
    home_ = (env.cfg.dir / "my home; rm -rf x").string();
    fs::create_directories(home_);
    env.cfg.cfg.home_dir = home_ + "/";
    script_ = file("checker.sh",
                   "echo \"$#\" > \"$(dirname \"$0\")/argc\"\n"
                   "sed -i 's/teh/the/g' \"$1\"\n"
                   "exit \"${2:-0}\"\n");
  }
  void use(const std::string& command) {
    EDIT->texts.change(EDIT->spellcheck_cmd, command.c_str());
  }
  Lines check(const Lines& before) {
    ReaderMsg m;
    lines(m, before);
    auto e = editor(m);
    EditSpellCheck(*e);
    return texts(m);
  }
  std::string home_, script_;
};

TEST_F(SpellChecker, RunsOnTheEditorFileAsOneArgument) {
  use("sh \"" + script_ + "\" @FILE");
  EXPECT_EQ(check({"teh first\n", "and teh second\n"}), Lines({"the first\n", "and the second\n"}));
  EXPECT_EQ(ktr_test::read_file(dir_ + "/argc"), "1\n");
  EXPECT_TRUE(fs::exists(home_ + "/KESTRO.MSG"));
}

TEST_F(SpellChecker, ACheckerThatFailsOrCannotRunLeavesTheText) {
  const Lines text{"teh text\n"};
  use("sh \"" + script_ + "\" @file 3");
  EXPECT_EQ(check(text), text);
  use("/nonexistent/checker @file");
  EXPECT_EQ(check(text), text);
  use("");
  EXPECT_EQ(check(text), text);
}

}  // namespace
