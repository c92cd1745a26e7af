// Random sequences of window operations checked against a plain model: the
// screen must always be the background with each open window's shadow and
// cells laid on it from the bottom of the stack up, and closing everything
// must give back the background.
#include "ui_fixture.h"

#include <random>

#include "foundation/ui/win_text.h"

namespace {

struct ModelWindow {
  int32_t handle;
  int32_t r1, c1, r2, c2, bw;
  std::vector<uint16_t> own;  // the window's own cells, row by row
  int32_t shadow = -1;        // shadow attribute, -1 for none
  uint16_t& at(int32_t r, int32_t c) { return own[(r - r1) * (c2 - c1 + 1) + (c - c1)]; }
};

class WindowModelTest : public UiTest {
 protected:
  std::vector<uint16_t> background_;
  int32_t rows_ = 25, cols_ = 80;  // the screen's size
  std::vector<ModelWindow> open_;    // bottom first
  std::vector<ModelWindow> hidden_;  // oldest first

  std::vector<uint16_t> composite(size_t upto = SIZE_MAX) const {
    std::vector<uint16_t> s = background_;
    auto put = [&](int32_t r, int32_t c, uint16_t v) {
      if (on_screen(r, c)) s[r * cols_ + c] = v;
    };
    auto get = [&](int32_t r, int32_t c) -> uint16_t { return on_screen(r, c) ? s[r * cols_ + c] : 0x0720; };
    for (size_t k = 0; k < open_.size() && k < upto; ++k) {
      const ModelWindow& w = open_[k];
      if (w.shadow >= 0) {
        auto dim = [&](int32_t r, int32_t c) { put(r, c, static_cast<uint16_t>((get(r, c) & 0xFF) | (w.shadow << 8))); };
        for (int32_t r = w.r1 + 1; r <= w.r2; ++r) {
          dim(r, w.c2 + 1);
          dim(r, w.c2 + 2);
        }
        for (int32_t c = w.c1 + 2; c <= w.c2 + 2; ++c) dim(w.r2 + 1, c);
      }
      for (int32_t r = w.r1; r <= w.r2; ++r)
        for (int32_t c = w.c1; c <= w.c2; ++c) put(r, c, w.own[(r - w.r1) * (w.c2 - w.c1 + 1) + (c - w.c1)]);
    }
    return s;
  }

  // Where the first wrong saved cell is: "" when every window's blocks hold
  // what the windows below it show.
  std::string check_blocks() const {
    for (size_t k = 0; k < open_.size(); ++k) {
      const ModelWindow& m = open_[k];
      const win_rec* w = win_find(m.handle);
      if (!w) return "window missing";
      std::vector<uint16_t> below = composite(k);
      auto under = [&](int32_t r, int32_t c) -> uint16_t { return on_screen(r, c) ? below[r * cols_ + c] : 0x0720; };
      for (int32_t r = m.r1; r <= m.r2; ++r)
        for (int32_t c = m.c1; c <= m.c2; ++c)
          if (on_screen(r, c) && vid_save_cell(w->saved, r, c) != under(r, c))
            return "window " + std::to_string(k) + " saved cell " + std::to_string(r) + "," + std::to_string(c);
      if (m.shadow >= 0) {
        size_t i = 0;
        auto check = [&](int32_t r, int32_t c) -> bool {
          bool ok = !on_screen(r, c) || w->shadow[i] == under(r, c);
          ++i;
          return ok;
        };
        for (int32_t r = m.r1 + 1; r <= m.r2; ++r)
          for (int32_t c : {m.c2 + 1, m.c2 + 2})
            if (!check(r, c)) return "window " + std::to_string(k) + " shadow cell " + std::to_string(r) + "," + std::to_string(c);
        for (int32_t c = m.c1 + 2; c <= m.c2 + 2; ++c)
          if (!check(m.r2 + 1, c)) return "window " + std::to_string(k) + " shadow cell " + std::to_string(m.r2 + 1) + "," + std::to_string(c);
      }
    }
    return "";
  }

  bool on_screen(int32_t r, int32_t c) const { return r >= 0 && r < rows_ && c >= 0 && c < cols_; }

  // What a new window holds: its frame (one attribute for every edge, as no
  // second border attribute is given) and the blank interior, on the screen
  // and off it alike.
  void frame(ModelWindow& w, int border, int battr, int wattr) {
    const uint8_t* set = vid_border_sets[border];
    for (int32_t r = w.r1; r <= w.r2; ++r)
      for (int32_t c = w.c1; c <= w.c2; ++c) {
        bool top = r == w.r1, bottom = r == w.r2, left = c == w.c1, right = c == w.c2;
        int ch = ' ', attr = wattr;
        if (w.bw && (top || bottom || left || right)) {
          attr = battr;
          ch = bottom ? (left ? set[BS_LL] : right ? set[BS_LR] : set[BS_BOTTOM])
               : top  ? (left ? set[BS_UL] : right ? set[BS_UR] : set[BS_TOP])
                      : (left ? set[BS_LEFT] : set[BS_RIGHT]);
        }
        w.at(r, c) = static_cast<uint16_t>((attr << 8) | ch);
      }
  }

  void run(unsigned seed, int steps) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    paint_background();
    background_ = snap();
    for (int step = 0; step < steps; ++step) {
      int op = pick(0, 10);
      std::string what;
      if (op <= 1 || open_.empty()) {
        // Some windows reach past the screen's edges.
        int r1 = pick(-2, 22), c1 = pick(-3, 72);
        int r2 = pick(r1 + 1, r1 + 12), c2 = pick(c1 + 1, c1 + 30);
        int border = pick(0, 7);
        int battr = pick(1, 0x7F), wattr = pick(1, 0x7F);
        int32_t h = win_open(r1, c1, r2, c2, border, battr, wattr, -1, -1);
        ASSERT_NE(h, 0);
        ModelWindow m{h, r1, c1, r2, c2, border == 5 ? 0 : 1, {}, -1};
        m.own.resize(static_cast<size_t>((r2 - r1 + 1) * (c2 - c1 + 1)));
        frame(m, border, battr, wattr);
        open_.push_back(m);
        what = "open";
      } else if (op == 2) {
        win_close();
        open_.pop_back();
        what = "close";
      } else if (op == 3) {
        size_t i = static_cast<size_t>(pick(0, static_cast<int>(open_.size()) - 1));
        ASSERT_EQ(win_activate(open_[i].handle), 0);
        ModelWindow m = open_[i];
        open_.erase(open_.begin() + static_cast<long>(i));
        open_.push_back(m);
        what = "activate";
      } else if (op == 4) {
        if (open_.back().shadow < 0) {
          static const int kShadows[] = {0x08, 0x70, 0x19};
          int attr = kShadows[pick(0, 2)];
          win_shadow(attr);
          open_.back().shadow = attr;
        } else {
          win_unshadow();
          open_.back().shadow = -1;
        }
        what = "shadow";
      } else if (op == 5) {
        ModelWindow& w = open_.back();
        int dir = pick(0, 3);
        int dr = dir == 0 ? 1 : dir == 1 ? -1 : 0, dc = dir == 2 ? -1 : dir == 3 ? 1 : 0;
        if (w.r1 + dr < -3 || w.r2 + dr > 27 || w.c1 + dc < -3 || w.c2 + dc > 82) continue;
        ASSERT_EQ(win_slide(dir), 0);
        // Its cells go with it, those off the screen too.
        w.r1 += dr;
        w.r2 += dr;
        w.c1 += dc;
        w.c2 += dc;
        what = "slide";
      } else if (op == 6) {
        ModelWindow& w = open_.back();
        int row = pick(0, 3), col = pick(0, 5), attr = pick(1, 0x7F);
        const char* text = "text";
        win_print(row, col, attr, text);
        // The window takes the text, also where it lies off the screen.
        if (!win_bad_row(kwin.active, row) && !win_bad_col(kwin.active, col))
          for (int i = 0; text[i] && w.c1 + w.bw + col + i <= w.c2 - w.bw; ++i)
            w.at(w.r1 + w.bw + row, w.c1 + w.bw + col + i) =
                static_cast<uint16_t>((attr << 8) | static_cast<uint8_t>(text[i]));
        what = "print";
      } else if (op == 7) {
        win_hide();
        hidden_.push_back(open_.back());
        open_.pop_back();
        what = "hide";
      } else if (op == 8) {
        if (hidden_.empty()) continue;
        size_t i = static_cast<size_t>(pick(0, static_cast<int>(hidden_.size()) - 1));
        ASSERT_EQ(win_unhide(hidden_[i].handle), 0);
        open_.push_back(hidden_[i]);
        hidden_.erase(hidden_.begin() + static_cast<long>(i));
        what = "unhide";
      } else if (op == 10) {
        // The terminal changes size: the windows keep all their cells, and
        // what lay beneath them only where the screen kept it.
        if (pick(0, 2)) continue;
        int32_t rows = pick(0, 2) ? 25 : pick(1, 30), cols = pick(0, 2) ? 80 : pick(1, 100);
        std::vector<uint16_t> background(static_cast<size_t>(rows * cols), 0x0720);
        for (int32_t r = 0; r < std::min(rows, rows_); ++r)
          for (int32_t c = 0; c < std::min(cols, cols_); ++c) background[r * cols + c] = background_[r * cols_ + c];
        background_ = background;
        rows_ = rows;
        cols_ = cols;
        platform::console().resize(rows, cols);
        kvid.refresh_state();
        what = "resize to " + std::to_string(rows) + "x" + std::to_string(cols);
      } else {
        bool from_hidden = !hidden_.empty() && pick(0, 1);
        auto& list = from_hidden ? hidden_ : open_;
        ModelWindow& w = list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))];
        if (w.r2 - w.r1 - 2 * w.bw < 0 || w.c2 - w.c1 - 2 * w.bw < 0) continue;  // no interior
        int row = pick(0, w.r2 - w.r1 - 2 * w.bw), col = pick(0, w.c2 - w.c1 - 2 * w.bw);
        int attr = pick(1, 0x7F);
        const char* text = "into";
        win_print_into(w.handle, row, col, attr, text);
        // The text lands on the screen or in the blocks of the windows over
        // it, and off the screen in the window's own cells; a hidden window
        // takes all of it.
        for (int i = 0; text[i] && w.c1 + w.bw + col + i <= w.c2 - w.bw; ++i) {
          int32_t r = w.r1 + w.bw + row, c = w.c1 + w.bw + col + i;
          w.at(r, c) = static_cast<uint16_t>((attr << 8) | static_cast<uint8_t>(text[i]));
        }
        what = "print_into";
      }
      ASSERT_EQ(snap(), composite()) << "seed " << seed << " step " << step << " after " << what;
      ASSERT_EQ(check_blocks(), "") << "seed " << seed << " step " << step << " after " << what;
    }
    while (!open_.empty()) {
      win_close();
      open_.pop_back();
      ASSERT_EQ(snap(), composite());
    }
    EXPECT_EQ(snap(), background_);
    while (kwin.hidden) win_unlink(kwin.hidden->handle);
    platform::console().resize(25, 80);
    kvid.refresh_state();
    rows_ = 25;
    cols_ = 80;
  }
};

TEST_F(WindowModelTest, RandomOperationsKeepTheScreenAndTheSavedCellsRight) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    reset_ui();
    open_.clear();
    hidden_.clear();
    run(seed, 400);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
