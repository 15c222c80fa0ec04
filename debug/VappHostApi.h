// The C interface between the local application host and its plug-in
// applications: the request block a plug-in's "EntryProc" is called with.
// Plug-ins are shared libraries built by fpc, so everything here is plain C.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ServerSupportFunction's request that sends the status line (buffer, a
// zero-terminated text such as "404 Not Found") and the header lines
// (dataType, a zero-terminated text of lines joined by CR LF).
#define VAPP_REQ_SEND_RESPONSE_HEADER 3

// Answers of EntryProc.
#define VAPP_STATUS_ERROR 0
#define VAPP_STATUS_SUCCESS 1

// One request, owned by the host and valid during the call. The callbacks
// answer 1 on success and 0 on failure; sizes are 64-bit.
typedef struct TVappControlBlock {
  uint32_t cbSize;           // sizeof(TVappControlBlock)
  uint32_t dwVersion;        // 1
  void *ConnID;              // the host's handle of the request
  uint32_t dwHttpStatusCode; // the status sent; 200 until set
  char lpszLogData[80];      // appended to the access-log line
  const char *lpszMethod;
  const char *lpszQueryString; // as sent, escapes kept
  const char *lpszPathInfo;    // the path, escapes decoded
  const char *lpszPathTranslated;
  uint64_t cbTotalBytes;       // the declared length of the body
  uint64_t cbAvailable;        // bytes of the body already at lpbData
  const unsigned char *lpbData;
  const char *lpszContentType;
  // A server variable (URL, QUERY_STRING, REMOTE_ADDR, HTTP_<header>, ...)
  // into buffer; *size is the buffer's size and becomes the text's length.
  // 0 when the variable is missing or longer than the buffer.
  int (*GetServerVariable)(void *connID, const char *name, void *buffer, uint64_t *size);
  // Body bytes of the answer; sends a "200 OK" header first when none went.
  int (*WriteClient)(void *connID, const void *buffer, uint64_t *bytes, uint32_t reserved);
  // The next body bytes after lpbData's; *size becomes 0 at the end.
  int (*ReadClient)(void *connID, void *buffer, uint64_t *size);
  int (*ServerSupportFunction)(void *connID, uint32_t request, void *buffer, uint64_t *size, void *dataType);
} TVappControlBlock;

// A plug-in's exports, found by name.
typedef uint32_t (*TVappEntryProc)(TVappControlBlock *block);
typedef void (*TVappStartupProc)(void);

#ifdef __cplusplus
}
#endif
