/* A SANE backend of our own that misbehaves on purpose, one way per device name: it hangs, it crashes,
 * or it lies about its pictures. The worker loads it like any backend (dll.conf and LD_LIBRARY_PATH). */
#include <sane/sane.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* FaultCount comes last, so it counts the faults and sizes the tables. names must keep the enum's
   order, because open takes a device's fault from its index in names. */
enum Fault { HangOpen, AbortOpen, HangStart, HangRead, AbortRead, HugeParams, LongRead, ShortRead, BadBytesPerLine,
             FaultCount };
static const char* const names[FaultCount] = {"hang-open", "abort-open", "hang-start", "hang-read", "abort-read",
                                              "huge-params", "long-read", "short-read", "bad-bpl"};
static SANE_Device devices[FaultCount];
/* The list holds one entry more than there are devices, for the NULL that ends it. */
static const SANE_Device* list[FaultCount + 1];
static char deviceNames[FaultCount][64];
/* current is the fault of the device last opened, -1 before any open. sent counts the bytes handed
   out since sane_start, so read knows when the page ends. */
static int current = -1;
static int sent = 0;
/* Option 0 is the option count; control_option reports 1, so no option is offered besides it. */
static SANE_Option_Descriptor countOption = {"", "Number of options", "Read-only option that specifies how many options a specific device supports.",
                                             SANE_TYPE_INT, SANE_UNIT_NONE, sizeof(SANE_Word), SANE_CAP_SOFT_DETECT,
                                             SANE_CONSTRAINT_NONE, {0}};

static void Hang(void)
{
    /* pause returns only after a caught signal, so the loop keeps the call blocked until the
       process is killed. */
    for (;;) pause();
}

SANE_Status sane_vantricfault_init(SANE_Int* version, SANE_Auth_Callback auth)
{
    (void)auth;
    if (version) *version = SANE_VERSION_CODE(1, 0, 0);
    /* The tables are rebuilt on every init. The names are copied into deviceNames so each device's
       name points into this backend's own storage. */
    for (int i = 0; i < FaultCount; ++i) {
        strcpy(deviceNames[i], names[i]);
        devices[i].name = deviceNames[i];
        devices[i].vendor = "Vantric";
        devices[i].model = names[i];
        devices[i].type = "virtual device";
        list[i] = &devices[i];
    }
    list[FaultCount] = NULL;
    return SANE_STATUS_GOOD;
}

void sane_vantricfault_exit(void) {}

SANE_Status sane_vantricfault_get_devices(const SANE_Device*** out, SANE_Bool local)
{
    (void)local;
    *out = list;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_vantricfault_open(SANE_String_Const name, SANE_Handle* h)
{
    for (int i = 0; i < FaultCount; ++i)
        if (strcmp(name, names[i]) == 0) current = i;
    /* An unknown name before any match gives SANE_STATUS_INVAL. The handle is just the address of
       current, because all state is global. */
    if (current < 0) return SANE_STATUS_INVAL;
    if (current == HangOpen) Hang();
    if (current == AbortOpen) abort();
    *h = &current;
    return SANE_STATUS_GOOD;
}

void sane_vantricfault_close(SANE_Handle h) { (void)h; }

const SANE_Option_Descriptor* sane_vantricfault_get_option_descriptor(SANE_Handle h, SANE_Int n)
{
    (void)h;
    return n == 0 ? &countOption : NULL;
}

SANE_Status sane_vantricfault_control_option(SANE_Handle h, SANE_Int n, SANE_Action a, void* v, SANE_Int* info)
{
    (void)h;
    (void)info;
    if (n != 0 || a != SANE_ACTION_GET_VALUE) return SANE_STATUS_INVAL;
    *(SANE_Word*)v = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_vantricfault_get_parameters(SANE_Handle h, SANE_Parameters* p)
{
    (void)h;
    p->format = SANE_FRAME_GRAY;
    p->last_frame = SANE_TRUE;
    p->depth = 8;
    p->pixels_per_line = 16;
    /* Each line is 16 grey 8-bit pixels, 16 bytes. bad-bpl claims only 4 bytes per line, fewer
       than its pixels need. */
    p->bytes_per_line = current == BadBytesPerLine ? 4 : 16;
    /* huge-params claims 0x7fffffff lines instead of 8. */
    p->lines = current == HugeParams ? 0x7fffffff : 8;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_vantricfault_start(SANE_Handle h)
{
    (void)h;
    if (current == HangStart) Hang();
    sent = 0;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_vantricfault_read(SANE_Handle h, SANE_Byte* data, SANE_Int max, SANE_Int* len)
{
    (void)h;
    /* These two faults strike only after a first read has returned data, so the failure comes in
       the middle of a page. */
    if (current == HangRead && sent > 0) Hang();
    if (current == AbortRead && sent > 0) abort();
    /* A normal page is 16 x 8 = 128 bytes. long-read sends 192, four lines more than its
       parameters claim, and short-read sends 80, three lines fewer. */
    int total = current == LongRead ? 16 * 12 : current == ShortRead ? 16 * 5 : 16 * 8;
    if (sent >= total) {
        *len = 0;
        return SANE_STATUS_EOF;
    }
    /* Each read returns at most max bytes and at most one 16-byte line, so a normal page takes 8
       reads plus the one that gives EOF. */
    int n = total - sent < max ? total - sent : max;
    if (n > 16) n = 16;
    memset(data, 0x80, (size_t)n);
    sent += n;
    *len = n;
    return SANE_STATUS_GOOD;
}

void sane_vantricfault_cancel(SANE_Handle h) { (void)h; }

SANE_Status sane_vantricfault_set_io_mode(SANE_Handle h, SANE_Bool m)
{
    (void)h;
    /* Only blocking I/O is accepted: a request for non-blocking mode is unsupported, and so is a
       select descriptor. */
    return m ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

SANE_Status sane_vantricfault_get_select_fd(SANE_Handle h, SANE_Int* fd)
{
    (void)h;
    (void)fd;
    return SANE_STATUS_UNSUPPORTED;
}
