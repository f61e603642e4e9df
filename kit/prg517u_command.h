/* The command that the agent hands to a program it launches, split into its verb and its
   arguments. Portable C (and C++): it needs no Windows header, so a program can test its handling
   of the commands anywhere.

   The agent sends one of two commands, as UTF-16 text of at most 255 characters:

     [open("<path>")]                         a file on an inserted medium, with its full path
     [usbconnect("<text><TAB><path>")]        a USB device: its text (may be empty) and its
                                              device interface path

   Nothing inside the quotes is escaped. Inside them the agent never sends a double quote, a
   control character (the one tab of usbconnect aside, which always separates the text from the
   path) or ")]": a file or device whose path holds one gets no command, and a device's text has
   its controls made blanks, its double quotes apostrophes and its square brackets round ones.
   The texts still come from outside the program (a medium's file names, a device's own
   description), and any program of the desktop can send a command as well: check a path before
   acting on it as on any other input. */
#ifndef PRG517U_COMMAND_H
#define PRG517U_COMMAND_H

#include <stddef.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One UTF-16 code unit. On Windows a WCHAR buffer may be handed over with a cast. */
typedef char16_t prg517u_char;

typedef enum prg517u_verb {
    PRG517U_VERB_NONE = 0,      /* not a command of the agent */
    PRG517U_VERB_OPEN = 1,      /* argument: the file's path */
    PRG517U_VERB_USBCONNECT = 2 /* arguments: the device text and the interface path */
} prg517u_verb;

/* Pieces of the command text: each points into the text that was parsed and is not
   terminated. */
typedef struct prg517u_text {
    const prg517u_char* chars;
    size_t length;
} prg517u_text;

typedef struct prg517u_command {
    prg517u_verb verb;
    prg517u_text path;       /* open: the file; usbconnect: the device interface path */
    prg517u_text deviceText; /* usbconnect only; may be empty */
} prg517u_command;

static inline int prg517u_starts_with_(const prg517u_char* text, size_t length, const char* ascii) {
    size_t i = 0;
    for (; ascii[i] != '\0'; ++i) {
        if (i >= length || text[i] != (prg517u_char)(unsigned char)ascii[i]) {
            return 0;
        }
    }
    return 1;
}

static inline size_t prg517u_ascii_length_(const char* ascii) {
    size_t n = 0;
    while (ascii[n] != '\0') {
        ++n;
    }
    return n;
}

/* Splits `length` characters of `text` into `*command`. Answers 1 for a command of the agent,
   0 for anything else (then `command->verb` is PRG517U_VERB_NONE and both pieces are empty).
   The device text and the path are told apart by the last tab, so a tab in the text does not
   cut the path. */
static inline int prg517u_parse_command(const prg517u_char* text, size_t length,
                                        prg517u_command* command) {
    static const char openPrefix[] = "[open(\"";
    static const char usbPrefix[] = "[usbconnect(\"";
    static const char suffix[] = "\")]";
    const size_t suffixLength = 3;
    size_t prefixLength = 0;
    size_t end = 0;
    size_t i = 0;

    command->verb = PRG517U_VERB_NONE;
    command->path.chars = text;
    command->path.length = 0;
    command->deviceText.chars = text;
    command->deviceText.length = 0;
    if (text == NULL || length < suffixLength ||
        !prg517u_starts_with_(text + length - suffixLength, suffixLength, suffix)) {
        return 0;
    }
    end = length - suffixLength;
    if (prg517u_starts_with_(text, end, openPrefix)) {
        prefixLength = prg517u_ascii_length_(openPrefix);
        command->verb = PRG517U_VERB_OPEN;
        command->path.chars = text + prefixLength;
        command->path.length = end - prefixLength;
        return 1;
    }
    if (prg517u_starts_with_(text, end, usbPrefix)) {
        prefixLength = prg517u_ascii_length_(usbPrefix);
        for (i = end; i > prefixLength; --i) {
            if (text[i - 1] == (prg517u_char)'\t') {
                command->verb = PRG517U_VERB_USBCONNECT;
                command->deviceText.chars = text + prefixLength;
                command->deviceText.length = i - 1 - prefixLength;
                command->path.chars = text + i;
                command->path.length = end - i;
                return 1;
            }
        }
    }
    return 0;
}

#ifdef __cplusplus
}
#endif

#endif
