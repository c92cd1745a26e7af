#!/usr/bin/env python3
"""The reference figures for the terminal's costs: replays the screens that
ui_demo's "costs" mode wrote (SCREENS file) through the system's curses on
the same terminal, one refresh per screen, and writes "costs NAME BYTES
WRITES" per screen to OUT, from /proc/self/io as ui_demo counts its own.

Cells are drawn as the console's terminal backend draws them: the glyph,
PC colours 0-7 as the curses colours (bright ones as colours 8-15 where the
terminal has 16, else bold), attribute bit 7 as blink or a bright
background, colour pairs made in the order the combinations appear.

Grey on black is curses' pair 0 (the terminal's default colours), as the
backend draws it, so a blank of it costs nothing on a cleared screen.

Usage: curses_costs.py SCREENS OUT
       curses_costs.py --captures OUT CAPTURE...

The second form takes the screens from captures of a tmux pane (tmux
capture-pane -e -p, one file each, named after the screen): the screens a
program showed, as that terminal received them.
"""
import curses
import sys

PC_TO_CURSES = [curses.COLOR_BLACK, curses.COLOR_BLUE, curses.COLOR_GREEN,
                curses.COLOR_CYAN, curses.COLOR_RED, curses.COLOR_MAGENTA,
                curses.COLOR_YELLOW, curses.COLOR_WHITE]


def io_now():
    values = {}
    with open("/proc/self/io") as f:
        for line in f:
            name, value = line.split(":")
            values[name] = int(value)
    return values["wchar"], values["syscw"]


def read_screens(path):
    screens = []
    with open(path) as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines):
        head = lines[i].split()
        name = head[1]
        rows, cols, cur_row, cur_col, visible, block, intensity = map(int, head[2:9])
        cells = []
        for r in range(rows):
            row = []
            for token in lines[i + 1 + r].split():
                u, a = token.split(",")
                row.append((int(u, 16), int(a, 16)))
            cells.append(row)
        screens.append((name, cells, cur_row, cur_col, visible, block, intensity))
        i += 1 + rows
    return screens


# Curses colour numbers (0-15) back to PC colours.
CURSES_TO_PC = {c: i for i, c in enumerate(PC_TO_CURSES)}


def read_capture(path):
    """One screen from a tmux capture with escapes: its cells as PC attributes."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    cells = []
    for line in lines:
        fg, bg = 7, 0
        row = []
        i = 0
        while i < len(line):
            ch = line[i]
            if ch == "\x1b" and i + 1 < len(line) and line[i + 1] == "[":
                end = i + 2
                while end < len(line) and not line[end].isalpha():
                    end += 1
                params = [int(p) if p else 0 for p in line[i + 2:end].split(";")] if end > i + 2 else [0]
                if end < len(line) and line[end] == "m":
                    k = 0
                    while k < len(params):
                        p = params[k]
                        if p == 0:
                            fg, bg = 7, 0
                        elif 30 <= p <= 37:
                            fg = CURSES_TO_PC[p - 30]
                        elif 90 <= p <= 97:
                            fg = CURSES_TO_PC[p - 90] | 8
                        elif 40 <= p <= 47:
                            bg = CURSES_TO_PC[p - 40]
                        elif 100 <= p <= 107:
                            bg = CURSES_TO_PC[p - 100] | 8
                        elif p == 39:
                            fg = 7
                        elif p == 49:
                            bg = 0
                        elif p in (38, 48) and k + 2 < len(params) and params[k + 1] == 5:
                            c = params[k + 2]
                            value = (CURSES_TO_PC[c & 7] | (c & 8)) if c < 16 else 7
                            if p == 38:
                                fg = value
                            else:
                                bg = value
                            k += 2
                        k += 1
                i = end + 1
                continue
            row.append((ord(ch), (bg << 4) | fg))
            i += 1
        cells.append(row)
    return cells


def main():
    if sys.argv[1] == "--captures":
        out = sys.argv[2]
        screens = []
        for path in sys.argv[3:]:
            screens.append((path.rsplit("/", 1)[-1], read_capture(path), 0, 0, 0, 0, 1))
        sys.argv = [sys.argv[0], "", out]
    else:
        screens = read_screens(sys.argv[1])
    results = []
    start = io_now()
    stdscr = curses.initscr()
    curses.raw()
    curses.noecho()
    curses.nonl()
    stdscr.keypad(True)
    colour = curses.has_colors()
    if colour:
        curses.start_color()
        curses.use_default_colors()
    bright = colour and curses.COLORS >= 16
    pairs = {}
    last_mode = -1
    rows, cols = stdscr.getmaxyx()
    for name, cells, cur_row, cur_col, visible, block, intensity in screens:
        for r, row in enumerate(cells[:rows]):
            for c, (u, a) in enumerate(row[:cols]):
                fg, bg = a & 0x0F, (a >> 4) & 7
                at = curses.A_NORMAL
                if a & 0x80:
                    if intensity:
                        bg |= 8
                    else:
                        at |= curses.A_BLINK
                pair = 0
                if colour:
                    if not bright:
                        if fg & 8:
                            at |= curses.A_BOLD
                        fg &= 7
                        bg &= 7
                    key = (fg, bg)
                    if key == (7, 0):
                        pairs[key] = 0
                    if key not in pairs:
                        if len(pairs) + 1 < curses.COLOR_PAIRS:
                            fc, bc = PC_TO_CURSES[fg & 7], PC_TO_CURSES[bg & 7]
                            if bright:
                                fc += 8 if fg & 8 else 0
                                bc += 8 if bg & 8 else 0
                            curses.init_pair(len(pairs) + 1, fc, bc)
                            pairs[key] = len(pairs) + 1
                        else:
                            pairs[key] = 0
                    pair = pairs[key]
                else:
                    if bg:
                        at |= curses.A_REVERSE
                    if fg & 8:
                        at |= curses.A_BOLD
                try:
                    stdscr.addstr(r, c, chr(u), at | curses.color_pair(pair))
                except curses.error:
                    pass  # the last cell of the screen
        shown = visible and 0 <= cur_row < rows and 0 <= cur_col < cols
        mode = (2 if block else 1) if shown else 0
        if mode != last_mode:
            try:
                curses.curs_set(mode)
            except curses.error:
                if mode == 2:
                    curses.curs_set(1)
            last_mode = mode
        if shown:
            stdscr.move(cur_row, cur_col)
        stdscr.refresh()
        now = io_now()
        results.append((name, now[0] - start[0], now[1] - start[1]))
        start = io_now()
    curses.endwin()
    with open(sys.argv[2], "w") as out:
        for name, nbytes, writes in results:
            out.write("costs %s %d %d\n" % (name, nbytes, writes))
        out.write("done\n")


if __name__ == "__main__":
    main()
