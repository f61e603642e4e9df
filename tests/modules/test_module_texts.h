/* Contents of the test modules, shared by their resource script and by the tests (and the fake
   that stands in for them natively). Narrow literals: the tests prefix them with u"". */
#ifndef FW_TESTS_MODULES_TEST_MODULE_TEXTS_H
#define FW_TESTS_MODULES_TEST_MODULE_TEXTS_H

#include "fw_identity.h"

#define FW_TEST_MODULE_WRONG_VERSION "fw_testlang_wrongversion.dll" /* 201, version "...XX..." */
#define FW_TEST_MODULE_NO_201 "fw_testlang_no201.dll"               /* right version, no 201 */
#define FW_TEST_MODULE_NO_EXPORT "fw_testlang_noexport.dll"         /* 201, no version export */

#define FW_TEST_RIGHT_VERSION FW_MODULE_VERSION
#define FW_TEST_WRONG_VERSION "517.02.XX/2.00"

#define FW_TEST_TEXT_200 "Text 200 of a test module"
#define FW_TEST_TEXT_201 "Text 201 of a test module"
#define FW_TEST_TEXT_LONG_ID 65535
#define FW_TEST_TEXT_LONG                                                                  \
    "A text longer than the buffers a string is usually read into: 0123456789 0123456789 " \
    "0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 "        \
    "0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 "        \
    "0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 end"

#endif
