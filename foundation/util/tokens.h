// The tokenizer of configuration lines, area definitions and command-line
// options. It cuts a writable NUL-terminated text up in place: the token and
// the rest point into that text and stay valid as long as it does.
#pragma once

#include <cstdint>

// Takes the next token from cursor. Leading characters up to 32 are skipped.
// A token in double or single quotes runs to the next unescaped quote of the
// same kind (the backslash stays in the token); one in parentheses runs to the
// next ')'; any other runs to the first character up to 32 (with `split` also
// to the first '='), commas directly before that stop being cut. Afterwards
// cursor points at the rest of the line, which ends at the first ';' outside
// double quotes (a comment) and has trailing blanks cut; with `split` an '='
// after the token and the blanks behind it are skipped. At the end of the text
// the token is empty.
void get_keyval_token(char*& token, char*& cursor, bool split);

// get_keyval_token without splitting at '='.
void get_token(char*& token, char*& cursor);

// get_token for a rest that a get_token before it has already cut at its
// comment: the same token and rest, without looking for the comment again
// (the words of a long line cost one pass, not one per word).
void get_token_in_cut_rest(char*& token, char*& cursor);

// get_token, then the keyword hash of the token (upper-cased, from 0).
uint16_t get_token_crc(char*& token, char*& cursor);
