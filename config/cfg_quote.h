// Writing a text as one word of a configuration line, so that the
// configuration's tokenizer (get_token) gives the same text back.
#pragma once

#include <string>

// `text` as a word of a configuration line. It stands as it is unless
// `always` is set or it could not be read back bare (it holds a blank, a
// control character or a ';', begins with a quote or a parenthesis, ends
// with a comma, or is empty). Then it is enclosed in double quotes; a text that holds a double
// quote (or ends in a backslash, which would hide the closing quote) in
// single quotes; one that cannot stand in those (it holds a single quote or
// a ';', which only double quotes keep from starting a comment) in
// parentheses. A text that no enclosure returns whole (it holds a double
// quote together with a ';', or a single quote and a closing parenthesis)
// gets double quotes with a backslash before each inner double quote: the
// tokenizer then keeps those backslashes.
std::string ConfigWord(const std::string& text, bool always = false);

// True when ConfigWord gives `text` back as it is (without `always`).
bool ConfigWordIsBare(const std::string& text);
