#pragma once
// OnelinerFile: QuilData.Dbf, the wall of the last 50 oneliners and its counters, read and
// written as one 8845-byte image. All numbers little-endian, int16/int32 signed.
//
//   offset  size       field
//        0    83       RevisionHeader, " Quillboard Data File - Revision %i ", revision 2
//       83     4       CreatedDate (DosDate)
//       87     4       TodayDate (DosDate)
//       91  1024       ResetDate (DosDate[256], per BBS row)
//     1115     4       UsesToday (int32)
//     1119     4       TodayMessages (int32)
//     1123  1024       ResetMessages (int32[256])
//     2147  1024       TotalMessages (int32[256]); row 0 counts every oneliner
//     3171  1024       TotalPackets (int32[256])
//     4195  50 x 93    OnelinerRecord[50]; slot 0 the oldest
//
//   OnelinerRecord: Text (77: at most 76 characters, zero-terminated; bytes after the
//   terminator keep what the slot held), Colour (int16), Writer (int32 user index, -1 none),
//   Bbs (int16: 0 this BBS, else the league slot; the counters' row), Date, Time.
//
// The file is opened only inside an operation. A change to QuilData.Dbf replaces the file whole
// (a new file renamed over it), so a reader sees either the old image or the new one.

#include <cstdint>
#include <string>

#include "datastore/contents_file.h"
#include "datastore/count_repair.h"
#include "datastore/dos_date_time.h"

class OnelinerFile : public ContentsFile {
 public:
  static constexpr int kImageSize = 8845;
  static constexpr int kSlots = 50;
  static constexpr int kRows = 256;
  static constexpr int kRecordSize = 93;
  static constexpr int kTextSize = 77;  // 76 characters and the terminator
  static constexpr int kMaxText = 76;
  static constexpr const char* kDeletedText = "\n\n[Deleted]\n\n";

  OnelinerFile(const char* fileName, std::int16_t mode);

  // A new image of zero bytes; false when the memory is not available.
  bool Initialise() override;

  // Seek to 0 and read the 8845 bytes; a shorter file fails with what arrived in the image.
  bool ReadContents();
  // Fills an unset CreatedDate, then an unset ResetDate[0], with today; writes the revision 2
  // header and the whole image at the current position (offset 0 after an Open in write mode).
  bool WriteContents();
  std::int16_t GetRevision() const;

  DosDate GetCreatedDate() const;
  void SetCreatedDate(const DosDate* date);  // null zeroes the field
  DosDate GetTodayDate() const;
  void SetTodayDate(const DosDate* date);
  DosDate GetResetDate(int row) const;
  void SetResetDate(int row, const DosDate* date);

  std::int32_t GetTodayMessages() const;
  void SetTodayMessages(std::int32_t value);
  void IncrementTodayMessages();

  // Rows outside 0-255 read as 0 and are never written.
  std::int32_t GetResetMessages(int row) const;
  void SetResetMessages(int row, std::int32_t value);
  void IncrementResetMessages(int row);
  std::int32_t GetTotalMessages(int row) const;
  void SetTotalMessages(int row, std::int32_t value);
  void IncrementTotalMessages(int row);
  std::int32_t GetTotalPackets(int row) const;
  void SetTotalPackets(int row, std::int32_t value);
  void IncrementTotalPackets(int row);

  std::int32_t GetUsesToday() const;
  void SetUsesToday(std::int32_t value);
  void IncrementUsesToday();

  // Slots outside 0-49: the text reads empty, numbers read -1, dates zero; setters do nothing.
  // buffer holds kTextSize bytes. Texts are cut to 76 characters.
  void GetText(int slot, char* buffer) const;
  std::string GetText(int slot) const;
  void SetText(int slot, const char* text);
  std::int16_t GetColour(int slot) const;
  void SetColour(int slot, std::int16_t colour);
  std::int32_t GetWriter(int slot) const;
  void SetWriter(int slot, std::int32_t writer);
  std::int16_t GetBbs(int slot) const;
  void SetBbs(int slot, std::int16_t bbs);
  DosDate GetDate(int slot) const;
  void SetDate(int slot, const DosDate& date);
  DosTime GetTime(int slot) const;
  void SetTime(int slot, const DosTime& time);
  void CopyOneliner(int destination, int source);

  // Rereads the file, puts the oneliner in the next slot (from the 51st on, the wall moves down
  // and it lands in slot 49), counts it and writes the file.
  bool AddOneliner(const char* text, std::int16_t colour, std::int32_t writer, std::int16_t bbs,
                   const DosDate& date, const DosTime& time, bool interbbs);
  // The change of AddOneliner to the image alone, for a step that writes the file itself. The
  // slot follows the last slot that holds a text: while TotalMessages[0] tells another number
  // of oneliners on the wall (a damaged image), it is set to the slots held first and the sink
  // is told, so that no oneliner is written over or dropped while slots are free.
  void PlaceOneliner(const char* text, std::int16_t colour, std::int32_t writer, std::int16_t bbs,
                     const DosDate& date, const DosTime& time, bool interbbs);
  // Rereads the file into the image; a file that cannot be read leaves the image as it is.
  // False only without an image.
  bool ReloadImage();
  // Writes the image as WriteContents does, but to fileName (created or emptied, with the
  // permissions of modeOf when that exists), for a step that puts it in place itself.
  bool WriteImageTo(const std::string& fileName, const std::string& modeOf);
  // The first slot whose text equals text exactly; -1 when none does.
  int FindText(const char* text) const;
  // Rereads the file and changes the first slot whose text equals oldText exactly. colour,
  // writer and bbs -1 and a null date keep the slot's values; Time is never changed. False
  // (nothing written) when no slot holds oldText.
  bool ReplaceByText(const char* oldText, const char* newText, std::int16_t colour,
                     std::int32_t writer, std::int16_t bbs, const DosDate* date);
  bool DeleteByText(const char* oldText);
  static bool IsDeletedText(const char* text);
  bool IsDeleted(int slot) const;
  // The slots up to the last one that holds a text (a deleted one included): the oneliners on
  // the wall as the slots tell it.
  int SlotsHeld() const;
  void SetCountRepairSink(CountRepairSink sink) { m_CountRepairSink = std::move(sink); }

  // The image, for tests and tools that show it whole; null before Initialise.
  const std::uint8_t* Image() const { return m_pContents.get(); }

 private:
  bool WriteImageFile();
  // The revision header, and today in an unset CreatedDate and ResetDate[0].
  void StampImage();
  std::uint8_t* Slot(int slot) const;
  std::uint8_t* Row(int offset, int row) const;

  CountRepairSink m_CountRepairSink;
};
