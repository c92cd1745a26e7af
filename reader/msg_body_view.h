// The message body view: the window below the header view that shows the
// visible lines of the current message (its line index), scrolls them,
// marks search hits and draws a scroll bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ui/kwindow.h"
#include "message/line_list.h"

class Area;
struct ReaderMsg;

// The terms of the last search; a line holding a search hit (LINE_HIGH)
// shows every occurrence of each in the highlight colour. The search fills
// them; at most 64 characters each count.
extern std::vector<std::string> LastSearchTerms;

// One object of the program (body_view). It shows, never owns, the area
// and the message; they must outlive every paint. Rows are counted from
// the window's first interior row, lines by their place in the message's
// line index.
class KMsgBodyView {
 public:
  KMsgBodyView();
  ~KMsgBodyView();
  KMsgBodyView(const KMsgBodyView&) = delete;
  KMsgBodyView& operator=(const KMsgBodyView&) = delete;

  // Opens the window from (row, col), `width` x `height`, with the border
  // type and colours held; the text width is the width, less the scroll-bar
  // column when the scroll-bar setting is not 0. A box that does not fit
  // the screen leaves the view closed (paints and scrolls then do nothing
  // on the screen).
  void open();
  void close();
  bool is_open() const { return open_flag != 0 && window.is_open(); }

  // Stores what to show and places the view: on a message with a body hit
  // that is longer than the window, at the hit line less 5 (for a hit below
  // line 6); else at `top`; kept within the message. Paints nothing.
  void set_msg(Area* area, ReaderMsg* msg, int32_t top);
  // Paints every row (blank rows past the end) and the scroll bar.
  void paint();
  // Paints one line (null: the blank line) on `row`, cut or padded to the
  // text width, with its style runs and search hits.
  void paint_line(int32_t row, const Line* line);

  // The scrolling operations: 1 when the view moved (and was painted), 0
  // when it cannot move. top(force) refuses a message that fits the window
  // unless forced.
  int top(int force);
  int bottom();
  int page_up();
  int page_down();
  int line_up();
  int line_down();
  int page_down_if_more();
  int go_to(int32_t index);

  void paint_scrollbar();

  // The number of lines of the message shown (0 without one).
  int32_t line_count() const;

  int32_t open_flag = 0;
  int32_t text_width = 80;
  int32_t bar_shown = 0;
  Line blank_line;
  int32_t top_index = 0;
  int32_t bottom_index = 0;
  int32_t more_below = 0;
  Area* area = nullptr;
  ReaderMsg* msg = nullptr;
  kwindow window;
  int32_t row = 6, col = 0;
  int32_t width = 80, height = 18;
  int32_t border_type = 5;
  int32_t border_colour = 0x7E;
  int32_t window_colour = 0x70;
  int32_t scroll_bar_colour = 0x78;
  int32_t highlight_colour = 0x4F;

 private:
  const Line* line_at(int32_t index) const;
  void set_bar_attr();
};

extern KMsgBodyView body_view;
