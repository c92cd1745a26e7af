// The cut DOS made of a message-base name: XMail stored the base paths of
// its areas as DOS would open them, the last name at most 8 characters.
#pragma once

// Cuts the last component of `path` in place after its 8th character and
// returns path. A path of at most 8 characters, a last component of at most
// 8, and a path that ends in a separator ('\' or '/') are unchanged; a path
// without a separator is its own last component.
char* shorten_base_name(char* path);
