/*
 * Each constant holds the key of section Language that its name gives without the leading k, so a
 * name in code and a key in a language file match letter for letter. Every lookup in the program
 * passes one of these constants, never a literal key. kAll holds a pointer to each constant, in
 * the order they are declared, so one loop can check that every language file has every key. A key
 * added without an entry in kAll is looked up but never checked.
 */
#pragma once
// Values the outside relies on: the keys of section Language in the language
// files (lang/ResENG.ini, lang/ResCHS.ini), every one the program looks up.
// The files and their translators work from these names, so none may change.
// A key named here that the files lack fails the language-file test.

namespace text_key {

// Windows, the tray menu, the message boxes and the capture utility's key.
constexpr char kMaintitle[] = "Maintitle";
// ScanButton, MenuScan1 to MenuScan3 and MenuHelp are the keys that give the tray menu its title,
// its three mode items and its Help item.
constexpr char kScanButton[] = "ScanButton";
// The three radio keys belong together, one per mode.
constexpr char kScanButtonRadio1[] = "ScanButtonRadio1";
constexpr char kScanButtonRadio2[] = "ScanButtonRadio2";
constexpr char kScanButtonRadio3[] = "ScanButtonRadio3";
constexpr char kHelp[] = "Help";
constexpr char kOk[] = "Ok";
constexpr char kCancel[] = "Cancel";
constexpr char kMenuScan1[] = "MenuScan1";
constexpr char kMenuScan2[] = "MenuScan2";
constexpr char kMenuScan3[] = "MenuScan3";
constexpr char kMenuHelp[] = "MenuHelp";
// Versiontitle and Version are a pair, like Errortitle and the error texts.
constexpr char kVersiontitle[] = "Versiontitle";
constexpr char kVersion[] = "Version";
// ShowSystemError shows this text; when it or Errortitle is missing, the box shows detail code
// 0006.
constexpr char kSystemError[] = "SystemError";
// The title of every box ShowErrorText builds; when it is missing, the box still shows, with
// detail code 0006.
constexpr char kErrortitle[] = "Errortitle";
// Shown with main code 1006 when the help document cannot be opened.
constexpr char kCanNotOpenHelpError[] = "CanNotOpenHelpError";
constexpr char kCanNotScanError[] = "CanNotScanError";
constexpr char kProgramExeFailed[] = "ProgramExeFailed";
// The only key read from the system-language file, by ProductNameText; every other key is read
// from the user's file.
constexpr char kUUProductName[] = "UUProductName";

// The panel's messages and start screens.
constexpr char kLcdRefPlateF1[] = "LcdRefPlateF1";
// Texts that come as a pair, or as a series up to 4, share a stem and differ only in their
// trailing digit.
constexpr char kLcdRefPlateF2[] = "LcdRefPlateF2";
constexpr char kLcdRefPlateB1[] = "LcdRefPlateB1";
constexpr char kLcdRefPlateB2[] = "LcdRefPlateB2";
constexpr char kLcdCleanRoller1[] = "LcdCleanRoller1";
constexpr char kLcdCleanRoller2[] = "LcdCleanRoller2";
constexpr char kLcdReplaceRoller1[] = "LcdReplaceRoller1";
constexpr char kLcdReplaceRoller2[] = "LcdReplaceRoller2";
constexpr char kLcdIonizer1[] = "LcdIonizer1";
constexpr char kLcdIonizer2[] = "LcdIonizer2";
constexpr char kLcdJam[] = "LcdJam";
constexpr char kLcdStuckPaper[] = "LcdStuckPaper";
constexpr char kLcdDoubleFeed[] = "LcdDoubleFeed";
constexpr char kLcdStapleDetected[] = "LcdStapleDetected";
constexpr char kLcdDoorOpen[] = "LcdDoorOpen";
constexpr char kLcdSystem[] = "LcdSystem";
constexpr char kLcdScanning[] = "LcdScanning";
constexpr char kLcdUU[] = "LcdUU";
constexpr char kLcdDFS1[] = "LcdDFS1";
constexpr char kLcdDFS2[] = "LcdDFS2";
constexpr char kLcdDogEar1[] = "LcdDogEar1";
constexpr char kLcdDogEar2[] = "LcdDogEar2";
// The Q7 keys have a set of texts of their own, with up to four numbered texts per message where
// the other set has one or two.
constexpr char kLcdQ7RefPlateF1[] = "LcdQ7RefPlateF1";
constexpr char kLcdQ7RefPlateF2[] = "LcdQ7RefPlateF2";
constexpr char kLcdQ7RefPlateF3[] = "LcdQ7RefPlateF3";
constexpr char kLcdQ7RefPlateF4[] = "LcdQ7RefPlateF4";
constexpr char kLcdQ7RefPlateB1[] = "LcdQ7RefPlateB1";
constexpr char kLcdQ7RefPlateB2[] = "LcdQ7RefPlateB2";
constexpr char kLcdQ7RefPlateB3[] = "LcdQ7RefPlateB3";
constexpr char kLcdQ7RefPlateB4[] = "LcdQ7RefPlateB4";
constexpr char kLcdQ7CleanRoller1[] = "LcdQ7CleanRoller1";
constexpr char kLcdQ7CleanRoller2[] = "LcdQ7CleanRoller2";
constexpr char kLcdQ7CleanRoller3[] = "LcdQ7CleanRoller3";
constexpr char kLcdQ7CleanRoller4[] = "LcdQ7CleanRoller4";
constexpr char kLcdQ7ReplaceRoller1[] = "LcdQ7ReplaceRoller1";
constexpr char kLcdQ7ReplaceRoller2[] = "LcdQ7ReplaceRoller2";
constexpr char kLcdQ7ReplaceRoller3[] = "LcdQ7ReplaceRoller3";
constexpr char kLcdQ7ReplaceRoller4[] = "LcdQ7ReplaceRoller4";
constexpr char kLcdQ7Jam1[] = "LcdQ7Jam1";
constexpr char kLcdQ7Jam2[] = "LcdQ7Jam2";
constexpr char kLcdQ7Jam3[] = "LcdQ7Jam3";
constexpr char kLcdQ7StuckPaper1[] = "LcdQ7StuckPaper1";
constexpr char kLcdQ7StuckPaper2[] = "LcdQ7StuckPaper2";
constexpr char kLcdQ7StuckPaper3[] = "LcdQ7StuckPaper3";
constexpr char kLcdQ7DoubleFeed1[] = "LcdQ7DoubleFeed1";
constexpr char kLcdQ7DoubleFeed2[] = "LcdQ7DoubleFeed2";
constexpr char kLcdQ7DoubleFeed3[] = "LcdQ7DoubleFeed3";
constexpr char kLcdQ7DoorOpen1[] = "LcdQ7DoorOpen1";
constexpr char kLcdQ7DoorOpen2[] = "LcdQ7DoorOpen2";
constexpr char kLcdQ7DoorOpen3[] = "LcdQ7DoorOpen3";
constexpr char kLcdQ7System1[] = "LcdQ7System1";
constexpr char kLcdQ7System2[] = "LcdQ7System2";
constexpr char kLcdQ7System3[] = "LcdQ7System3";
constexpr char kLcdQ7Scanning1[] = "LcdQ7Scanning1";
constexpr char kLcdQ7Scanning2[] = "LcdQ7Scanning2";
constexpr char kLcdQ7Scanning3[] = "LcdQ7Scanning3";
constexpr char kLcdQ7Scanning4[] = "LcdQ7Scanning4";
constexpr char kLcdQ7Cleaning1[] = "LcdQ7Cleaning1";
constexpr char kLcdQ7Cleaning2[] = "LcdQ7Cleaning2";
constexpr char kLcdQ7Cleaning3[] = "LcdQ7Cleaning3";
constexpr char kLcdQ7Cleaning4[] = "LcdQ7Cleaning4";
constexpr char kLcdQ7UU1[] = "LcdQ7UU1";
constexpr char kLcdQ7UU2[] = "LcdQ7UU2";
constexpr char kLcdQ7UU3[] = "LcdQ7UU3";
constexpr char kLcdQ7DFS1[] = "LcdQ7DFS1";
constexpr char kLcdQ7DFS2[] = "LcdQ7DFS2";
constexpr char kLcdQ7DFS3[] = "LcdQ7DFS3";
constexpr char kLcdQ7DFS4[] = "LcdQ7DFS4";
// A key that is renamed here and not in the files gives an empty text, which callers treat as not
// found.
constexpr char kLcdScanStart[] = "LcdScanStart";
constexpr char kLcdStartVKT[] = "LcdStartVKT";

// Every key above, for the check against the language files.
constexpr const char* kAll[] = {
    kMaintitle,
    kScanButton,
    kScanButtonRadio1,
    kScanButtonRadio2,
    kScanButtonRadio3,
    kHelp,
    kOk,
    kCancel,
    kMenuScan1,
    kMenuScan2,
    kMenuScan3,
    kMenuHelp,
    kVersiontitle,
    kVersion,
    kSystemError,
    kErrortitle,
    kCanNotOpenHelpError,
    kCanNotScanError,
    kProgramExeFailed,
    kUUProductName,
    kLcdRefPlateF1,
    kLcdRefPlateF2,
    kLcdRefPlateB1,
    kLcdRefPlateB2,
    kLcdCleanRoller1,
    kLcdCleanRoller2,
    kLcdReplaceRoller1,
    kLcdReplaceRoller2,
    kLcdIonizer1,
    kLcdIonizer2,
    kLcdJam,
    kLcdStuckPaper,
    kLcdDoubleFeed,
    kLcdStapleDetected,
    kLcdDoorOpen,
    kLcdSystem,
    kLcdScanning,
    kLcdUU,
    kLcdDFS1,
    kLcdDFS2,
    kLcdDogEar1,
    kLcdDogEar2,
    kLcdQ7RefPlateF1,
    kLcdQ7RefPlateF2,
    kLcdQ7RefPlateF3,
    kLcdQ7RefPlateF4,
    kLcdQ7RefPlateB1,
    kLcdQ7RefPlateB2,
    kLcdQ7RefPlateB3,
    kLcdQ7RefPlateB4,
    kLcdQ7CleanRoller1,
    kLcdQ7CleanRoller2,
    kLcdQ7CleanRoller3,
    kLcdQ7CleanRoller4,
    kLcdQ7ReplaceRoller1,
    kLcdQ7ReplaceRoller2,
    kLcdQ7ReplaceRoller3,
    kLcdQ7ReplaceRoller4,
    kLcdQ7Jam1,
    kLcdQ7Jam2,
    kLcdQ7Jam3,
    kLcdQ7StuckPaper1,
    kLcdQ7StuckPaper2,
    kLcdQ7StuckPaper3,
    kLcdQ7DoubleFeed1,
    kLcdQ7DoubleFeed2,
    kLcdQ7DoubleFeed3,
    kLcdQ7DoorOpen1,
    kLcdQ7DoorOpen2,
    kLcdQ7DoorOpen3,
    kLcdQ7System1,
    kLcdQ7System2,
    kLcdQ7System3,
    kLcdQ7Scanning1,
    kLcdQ7Scanning2,
    kLcdQ7Scanning3,
    kLcdQ7Scanning4,
    kLcdQ7Cleaning1,
    kLcdQ7Cleaning2,
    kLcdQ7Cleaning3,
    kLcdQ7Cleaning4,
    kLcdQ7UU1,
    kLcdQ7UU2,
    kLcdQ7UU3,
    kLcdQ7DFS1,
    kLcdQ7DFS2,
    kLcdQ7DFS3,
    kLcdQ7DFS4,
    kLcdScanStart,
    kLcdStartVKT,
};

}  // namespace text_key
