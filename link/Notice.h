#pragma once

// The tool's own notices: not failures, but what the user is to know about a reply, a program or
// a setting. The window words each one in its German text; the console judges them by kind.
// The one list of them: the enum and AllNotices are made from it, so that what must name every
// notice (the manual's list of messages, its tests) goes through AllNotices and misses none.
#define KORVU_NOTICES(X)                                                                           \
    X(NoAnswer)          /* Connect: nothing arrived */                                            \
    X(Echo)              /* Connect: the line sends back what it gets, no calculator */            \
    X(NotText)           /* Connect: the reply is no text, as at a wrong baud rate */              \
    X(Chatter)           /* the line sends without being asked, no calculator */                   \
    X(NoData)            /* Read: nothing arrived */                                               \
    X(LateReply)         /* Read: the reply began only after the wait; the program stays */        \
    X(TooLarge)          /* a program of more than 200 bytes */                                    \
    X(XonXoffInProgram)  /* Write under Software flow: the program holds XON/XOFF bytes */         \
    X(XonXoffLostOnRead) /* Read under Software flow: such bytes cannot have arrived */            \
    X(NoProgramInText)   /* a pasted or dropped text holds no step */                              \
    X(OneFileOnly)       /* more than one file dropped on the window at once */                    \
    X(NoPrinter)         /* Print: the system has no printer set up */

#define KORVU_NOTICE_NAME(name) name,
enum class Notice { KORVU_NOTICES(KORVU_NOTICE_NAME) };
#undef KORVU_NOTICE_NAME

#define KORVU_NOTICE_VALUE(name) Notice::name,
// Every notice, in the enum's order.
inline constexpr Notice AllNotices[] = {KORVU_NOTICES(KORVU_NOTICE_VALUE)};
#undef KORVU_NOTICE_VALUE
