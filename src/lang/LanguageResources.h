/* The numbers of the resources, controls and commands that a language module carries and the
   agent uses. Plain #defines, because the resource compiler reads this file too. */
#ifndef FW_LANG_LANGUAGE_RESOURCES_H
#define FW_LANG_LANGUAGE_RESOURCES_H

/* Icon of the main window, its window class and the about box. */
#define IDI_PROGRAM 100

/* Dialog templates. */
#define IDD_ABOUTBOX 101
#define IDD_MAIN 102
#define IDD_PROPERTIES 103

/* Notification-area menu; its first submenu holds the items. */
#define IDR_TRAY_MENU 203

/* Main window. */
#define IDC_CANDIDATE_LIST 1000
#define ID_PROPERTIES 1007
#define IDC_ALWAYS 1009 /* "always use this program"; a module may lack it */

/* Properties dialog. */
#define IDC_ENTRY_LIST 1001
#define IDC_FILE_LIST 1002
#define IDC_DEVICE_LIST 1003
#define IDC_AUTORUN 1008
#define ID_ASK_AGAIN 1010 /* forgets the remembered choices; a module may lack it */
#define IDC_LANGUAGE 1557
#define IDC_LOCKED_NOTE 1560 /* the line saying that the administrator locked the settings */

/* About box. */
#define IDC_BIG_ICON 2016
#define IDC_ABOUT_TEXT 2069
#define IDC_VERSION_LINE 2062
#define IDC_ABOUT_HIDDEN 2013
#define IDC_NOTICE_LINE 2087

/* Menu commands. */
#define ID_APP_ABOUT 57664
#define ID_BRING_TO_FRONT 32820
#define ID_SEND_TO_BACK 32771
#define ID_APP_EXIT 32870

/* Texts. The ones marked "%s" are formats with exactly one text argument. */
#define IDS_MODULE_CHECK 201         /* must be present; system-menu item of the main window */
#define IDS_AUTORUN_ON_FAILED 10000  /* the automatic start could not be switched on */
#define IDS_AUTORUN_OFF_FAILED 10001 /* ... switched off */
#define IDS_NO_SELECTION 10016       /* launch requested with no row selected */
#define IDS_COLUMN_NAME 10017        /* list column: application */
#define IDS_COLUMN_OBJECT 10018      /* list column: file or device */
#define IDS_START_NO_MEMORY 10019    /* program start failed: out of memory or resources */
#define IDS_START_BAD_FORMAT 10020   /* %s: not a valid program */
#define IDS_START_NO_PATH 10021      /* %s: folder not found */
#define IDS_START_NO_FILE 10022      /* %s: file not found */
#define IDS_START_FAILED 10024       /* %s: program start failed for any other reason */
#define IDS_SAVE_FAILED 10025        /* %s: entries whose settings were not saved, one a line */
#define IDS_TRAY_TIP 10023           /* tooltip of the notification-area icon, at most 127 */
#define IDS_ABOUT_TEXT 10032         /* about box text */
#define IDS_BAD_HEX_CHARACTER 19665  /* %s: a bad character in hexadecimal text */
#define IDS_ASK_AGAIN_CONFIRM 10026  /* whether every remembered choice is to be forgotten */
#define IDS_POLICY_HELD_BACK 10040   /* icon's notification: a policy holds starts back, <= 255 */

#endif
