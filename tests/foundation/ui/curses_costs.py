#!/usr/bin/env python3
"""The reference figures for the terminal's costs: replays the screens that
ui_demo's "costs" mode wrote (SCREENS file) through the system's curses on
the same terminal, one refresh per screen, and writes "costs NAME BYTES
WRITES" per screen to OUT, from /proc/self/io as ui_demo counts its own.

Cells are drawn as the console's terminal backend draws them: the glyph,
PC colours 0-7 as the curses colours (bright ones as colours 8-15 where the
terminal has 16, else bold), attribute bit 7 as blink or a bright
background, colour pairs made in the order the combinations appear.

Usage: curses_costs.py SCREENS OUT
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


def main():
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
