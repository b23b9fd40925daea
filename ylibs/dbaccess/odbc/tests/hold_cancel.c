/* Preloaded into a test program: holds each SQLCancel for HOLD_CANCEL_MS
 * milliseconds inside the driver, before the first sqlite3_free that the
 * driver makes on the cancel's thread (the SQLite driver's cancel closes the
 * statement itself). While the program has asked for it (hold_cancel_meet),
 * a cancel enters the driver only once the execution of its statement is
 * back from it, and that execution comes back to the program only once the
 * cancel is held (each waits 30 s at most): the execution then ends while
 * its cancel is still inside the driver, with a result to close. Any
 * other call on the statement that begins meanwhile ends the program with a
 * message: two driver calls on one statement met. At the end it tells how
 * many cancels were held. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <sql.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kMaxCancels = 64, kMeetWaitMs = 30000 };

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static void* cancelling[kMaxCancels]; /* the statements whose SQLCancel runs now */
static void* held;                    /* the statement whose cancel is held now */
static void* executed;                /* the statement whose execution awaits that hold */
static int meet;                      /* executions and cancels await each other */
static int holds;                     /* cancels held so far */
static __thread void* cancelOf;       /* the statement of this thread's SQLCancel, until it is held */

/* The library's own function: the driver manager's comes next to this
 * library, SQLite's only in the scope of the driver that loaded it. */
static void* Next(const char* name) {
    void* next = dlsym(RTLD_NEXT, name);
    if (next == NULL) {
        void* sqlite = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (sqlite != NULL) next = dlsym(sqlite, name);
    }
    if (next == NULL) {
        fprintf(stderr, "hold_cancel: no %s to call\n", name);
        abort();
    }
    return next;
}

static void Sleep(long ms) {
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

/* Ends the program when a cancel of the statement runs. */
static void Enter(const char* call, void* statement) {
    pthread_mutex_lock(&lock);
    for (int i = 0; i < kMaxCancels; ++i) {
        if (statement != NULL && cancelling[i] == statement) {
            fprintf(stderr, "hold_cancel: %s on statement %p began while its SQLCancel still ran\n", call,
                    statement);
            abort();
        }
    }
    pthread_mutex_unlock(&lock);
}

/* Puts the statement among those cancelled now (now == statement) or takes it out (now == NULL). */
static void Mark(void* statement, void* now) {
    pthread_mutex_lock(&lock);
    for (int i = 0; i < kMaxCancels; ++i) {
        if (cancelling[i] == (now == NULL ? statement : NULL)) {
            cancelling[i] = now;
            break;
        }
    }
    pthread_mutex_unlock(&lock);
}

/* Until *what is the statement, or at once where nothing is to be met. */
static void Await(void* const* what, void* statement) {
    for (int waited = 0; waited < kMeetWaitMs; ++waited) {
        pthread_mutex_lock(&lock);
        const int met = !meet || *what == statement;
        pthread_mutex_unlock(&lock);
        if (met) return;
        Sleep(1);
    }
}

static void AwaitHold(void* statement) {
    pthread_mutex_lock(&lock);
    executed = statement;
    pthread_mutex_unlock(&lock);
    Await(&held, statement);
    pthread_mutex_lock(&lock);
    executed = NULL;
    pthread_mutex_unlock(&lock);
}

/* Called by the test program, found with dlsym. */
void hold_cancel_meet(int on) {
    pthread_mutex_lock(&lock);
    meet = on;
    pthread_mutex_unlock(&lock);
}

__attribute__((destructor)) static void TellHolds(void) {
    pthread_mutex_lock(&lock);
    fprintf(stderr, "hold_cancel: %d cancels held\n", holds);
    pthread_mutex_unlock(&lock);
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT statement) {
    Await(&executed, statement);
    Enter("SQLCancel", statement);
    Mark(statement, statement);
    cancelOf = statement;
    const SQLRETURN rc = ((SQLRETURN(SQL_API*)(SQLHSTMT))Next("SQLCancel"))(statement);
    cancelOf = NULL;
    Mark(statement, NULL);
    return rc;
}

void sqlite3_free(void* block) {
    if (cancelOf != NULL) {
        const char* ms = getenv("HOLD_CANCEL_MS");
        pthread_mutex_lock(&lock);
        held = cancelOf;
        ++holds;
        pthread_mutex_unlock(&lock);
        cancelOf = NULL;
        Sleep(ms != NULL ? atol(ms) : 0);
        pthread_mutex_lock(&lock);
        held = NULL;
        pthread_mutex_unlock(&lock);
    }
    ((void (*)(void*))Next("sqlite3_free"))(block);
}

/* The executions the cancel is aimed at. */
SQLRETURN SQL_API SQLExecDirect(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length) {
    const SQLRETURN rc =
        ((SQLRETURN(SQL_API*)(SQLHSTMT, SQLCHAR*, SQLINTEGER))Next("SQLExecDirect"))(statement, text, length);
    AwaitHold(statement);
    return rc;
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT statement) {
    const SQLRETURN rc = ((SQLRETURN(SQL_API*)(SQLHSTMT))Next("SQLExecute"))(statement);
    AwaitHold(statement);
    return rc;
}

/* The calls the wrapper makes on a statement besides its execution, which
 * the cancel may meet. */
SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option) {
    Enter("SQLFreeStmt", statement);
    return ((SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT))Next("SQLFreeStmt"))(statement, option);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    if (type == SQL_HANDLE_STMT) Enter("SQLFreeHandle", handle);
    return ((SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE))Next("SQLFreeHandle"))(type, handle);
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT size, SQLSMALLINT* length) {
    if (type == SQL_HANDLE_STMT) Enter("SQLGetDiagRec", handle);
    return ((SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                                 SQLSMALLINT*))Next("SQLGetDiagRec"))(type, handle, record, state, native, text, size,
                                                                      length);
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* count) {
    Enter("SQLNumResultCols", statement);
    return ((SQLRETURN(SQL_API*)(SQLHSTMT, SQLSMALLINT*))Next("SQLNumResultCols"))(statement, count);
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT statement) {
    Enter("SQLFetch", statement);
    return ((SQLRETURN(SQL_API*)(SQLHSTMT))Next("SQLFetch"))(statement);
}
