#include "door/bulletins/bulletins.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "datastore/text_file.h"
#include "door/bulletins/ansi_file.h"
#include "door/bulletins/avatar_file.h"

namespace {

enum class Bulletin { TopWriters, NonWriters };

constexpr char kSingleRule = static_cast<char>(196);  // CP437 box drawing
constexpr char kDoubleRule = static_cast<char>(205);
constexpr std::size_t kNameLength = 40;
constexpr std::size_t kFileBuffer = 128 * 1024;  // for each of the six files

// One of the six files, and what GenerateBulletins shows and logs for it.
struct Plan {
  Bulletin bulletin;
  BulletinKind kind;
  std::uint8_t Settings::*bits;
  std::uint8_t bit;
  const Settings::FileName Settings::*fileName;
  const Settings::Text Settings::*progress;
  const char* error;
};

const Plan kPlans[] = {
    {Bulletin::TopWriters, BulletinKind::Ascii, &Settings::TopWritersBulletins, kBulletinAscii,
     &Settings::TOPWRITERSASCIIFILENAME, &Settings::GENERATETOPWRITERSASCIITEXT,
     "Error: Could not write 'Top Writers' ASCII bulletin file"},
    {Bulletin::TopWriters, BulletinKind::Ansi, &Settings::TopWritersBulletins, kBulletinAnsi,
     &Settings::TOPWRITERSANSIFILENAME, &Settings::GENERATETOPWRITERSANSITEXT,
     "Error: Could not write 'Top Writers' ANSI bulletin file"},
    {Bulletin::TopWriters, BulletinKind::Avatar, &Settings::TopWritersBulletins, kBulletinAvatar,
     &Settings::TOPWRITERSAVATARFILENAME, &Settings::GENERATETOPWRITERSAVATARTEXT,
     "Error: Could not write 'Top Writers' Avatar bulletin file"},
    {Bulletin::NonWriters, BulletinKind::Ascii, &Settings::NonWritersBulletins, kBulletinAscii,
     &Settings::NONWRITERSASCIIFILENAME, &Settings::GENERATENONWRITERSASCIITEXT,
     "Error: Could not write 'Non Writers' ASCII bulletin file"},
    {Bulletin::NonWriters, BulletinKind::Ansi, &Settings::NonWritersBulletins, kBulletinAnsi,
     &Settings::NONWRITERSANSIFILENAME, &Settings::GENERATENONWRITERSANSITEXT,
     "Error: Could not write 'Non Writers' ANSI bulletin file"},
    {Bulletin::NonWriters, BulletinKind::Avatar, &Settings::NonWritersBulletins, kBulletinAvatar,
     &Settings::NONWRITERSAVATARFILENAME, &Settings::GENERATENONWRITERSAVATARTEXT,
     "Error: Could not write 'Non Writers' Avatar bulletin file"},
};

const char* FileNameOf(const Settings& settings, Bulletin bulletin, BulletinKind kind) {
  for (const Plan& plan : kPlans) {
    if (plan.bulletin == bulletin && plan.kind == kind)
      return settings.*plan.fileName;
  }
  return "";
}

// Names are looked at and copied a word of 8 bytes at a time: every name goes to three files.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kBlankWord = 0x20 * kOnes;

std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}
std::uint32_t Load4(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

bool IsControl(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// A high bit set in each byte of word that is below 0x20 or is 0x7F.
std::uint64_t ControlBytes(std::uint64_t word) {
  const std::uint64_t del = word ^ (0x7F * kOnes);
  return (((word - 0x20 * kOnes) & ~word) | ((del - kOnes) & ~del)) & (0x80 * kOnes);
}

// The 1 to 7 bytes at text as a word, blanks after them, reading no byte outside them: with more
// (the text goes on before them), the 8 bytes that end with them; else two overlapping halves,
// or single bytes.
std::uint64_t WordOf(const char* text, std::size_t length, bool more) {
  if constexpr (std::endian::native != std::endian::little) {
    // The shifts below take the first byte in memory as the lowest.
    char bytes[8];
    for (std::size_t i = 0; i < 8; ++i)
      bytes[i] = i < length ? text[i] : ' ';
    return Load8(bytes);
  }
  const int shift = static_cast<int>(8 * (8 - length));
  std::uint64_t word;
  if (more) {
    word = Load8(text + length - 8) >> shift;
  } else if (length >= 4) {
    word = Load4(text) | std::uint64_t{Load4(text + length - 4)} << (8 * (length - 4));
  } else {
    word = static_cast<unsigned char>(text[0]);
    word |= std::uint64_t{static_cast<unsigned char>(text[length / 2])} << (8 * (length / 2));
    word |= std::uint64_t{static_cast<unsigned char>(text[length - 1])} << (8 * (length - 1));
  }
  const std::uint64_t kept = ~std::uint64_t{0} >> shift;
  return (word & kept) | (kBlankWord & ~kept);
}

// A ranking entry as the bulletins show it: the name cut at 40 characters, control bytes as
// blanks. The name is held in words, padded with blanks, taken from the entry without reading
// outside its name; the files copy the words whole.
class ShownEntry {
 public:
  static constexpr std::size_t kWords = kNameLength / 8;

  std::size_t length;
  std::uint16_t count;

  explicit ShownEntry(const RankingEntry& entry)
      : length(entry.name.size() < kNameLength ? entry.name.size() : kNameLength),
        count(entry.count) {
    const char* text = entry.name.data();
    for (std::uint64_t& word : m_Words)
      word = kBlankWord;
    std::uint64_t control = 0;
    std::size_t w = 0;
    for (; 8 * w + 8 <= length; ++w) {
      m_Words[w] = Load8(text + 8 * w);
      control |= ControlBytes(m_Words[w]);
    }
    if (8 * w < length) {
      m_Words[w] = WordOf(text + 8 * w, length - 8 * w, w > 0);
      control |= ControlBytes(m_Words[w]);
    }
    if (control != 0) {
      char name[kNameLength];
      std::memcpy(name, m_Words, kNameLength);
      for (char& c : name)
        c = IsControl(c) ? ' ' : c;
      std::memcpy(m_Words, name, kNameLength);
    }
  }
  ShownEntry(const ShownEntry&) = delete;

  // The name's 40 bytes (blanks after it) at out, a word at a time.
  void CopyName(char* out) const {
    for (std::size_t w = 0; w < kWords; ++w)
      std::memcpy(out + 8 * w, &m_Words[w], 8);
  }

 private:
  std::uint64_t m_Words[kWords];
};
static_assert(kNameLength % 8 == 0);

// One bulletin file from its heading (Open) through the entries it lists (Take) to its closing
// count and rule (Finish). The plain kind has no colours; the others clear the screen first.
class BulletinFile {
 public:
  BulletinFile(const Settings& settings, Bulletin bulletin, BulletinKind kind)
      : m_Settings(settings), m_Bulletin(bulletin), m_Kind(kind) {
    const char* name = FileNameOf(settings, bulletin, kind);
    switch (kind) {
      case BulletinKind::Ascii:
        m_Text = new TextFile(name, RecordFile::kWriteMode);
        m_File.reset(m_Text);
        break;
      case BulletinKind::Ansi: {
        auto* ansi = new AnsiFile(name, RecordFile::kWriteMode);
        m_File.reset(ansi);
        m_Text = ansi;
        m_Colours = ansi;
        break;
      }
      case BulletinKind::Avatar:
        m_Avatar = new AvatarFile(name, RecordFile::kWriteMode);
        m_File.reset(m_Avatar);
        m_Colours = m_Avatar;
        break;
    }
    // Rewritten at every call: whole files matter, surviving a power cut does not.
    if (m_Text)
      m_Text->SetReplaceOnWrite(true, false);
    else
      m_Avatar->SetReplaceOnWrite(true, false);
    // Each file is written in one long run; larger writes cost the kernel much less.
    m_File->SetBufferSize(kFileBuffer);
    if (!Top()) {
      for (std::size_t length = 1; length <= kNameLength; ++length) {
        LineStart& start = m_NonWriterStarts[length];
        start.length = BlanksCode(kind, 40 - static_cast<int>(length) / 2, start.bytes);
      }
    }
  }

  bool Open();
  // An entry of the ranking: listed when it belongs in this bulletin.
  void Take(const ShownEntry& entry);
  // An entry that belongs in this bulletin: a writer in the top writers', a user with a name and
  // without oneliners in the non writers'.
  void TakeWriter(const ShownEntry& entry);
  void TakeNonWriter(const ShownEntry& entry) {
    ++m_Listed;
    if ((m_Colours && !m_Colours->IsSettledIn(m_Settings.NONWRITERSUSERNAMECOLOUR)) ||
        (m_Lines.limit - m_Lines.end < static_cast<std::ptrdiff_t>(kMaxLine) && !MoreLines())) {
      NonWriterLine(entry);
      return;
    }
    // Most lines: the names' colour is current, and the line is its start, the name and the
    // line end, put after the lines before it in the file's buffer.
    const LineStart& start = m_NonWriterStarts[entry.length];
    char* end = m_Lines.end;
    std::memcpy(end, start.bytes, sizeof start.bytes);
    end += start.length;
    entry.CopyName(end);
    end += entry.length;
    std::memcpy(end, LineEnd(), 2);
    m_Lines.end = end + 2;
  }
  bool Finish();

 private:
  bool Top() const { return m_Bulletin == Bulletin::TopWriters; }
  void Colour(std::uint16_t colour) {
    if (m_Colours)
      m_Colours->SetColour(colour);
  }
  void Blanks(int count) { m_File->PutChars(' ', static_cast<std::int16_t>(count)); }
  void MainRule() {
    Blanks(13);
    m_File->PutChars(kSingleRule, 52);
    m_File->WriteLine("");
  }
  void NonWriterLine(const ShownEntry& entry);
  // The non-writers' common lines are put in a run of room in the file's buffer, taken a batch
  // at a time and written when it is full or before anything else is written to the file.
  bool MoreLines() {
    EndLines();
    char* space = m_File->WriteSpace(kLineBatch);
    m_Lines = {space, space, space ? space + kLineBatch : nullptr};
    return space != nullptr;
  }
  void EndLines() {
    if (m_Lines.start)
      m_File->Wrote(static_cast<std::size_t>(m_Lines.end - m_Lines.start));
    m_Lines = {};
  }
  const char* LineEnd() const { return m_Avatar ? AvatarFile::kLineEnd : TextFile::kLineEnd; }

  static constexpr int kMaxBlanks = 64;
  // Two colours, two runs of blanks, a name, a count and the line end, with room for the
  // fixed-size steps' overrun.
  static constexpr std::size_t kMaxLine =
      2 * ColourWriter::kMaxCode + 2 * kMaxBlanks + kNameLength + 8 + kMaxBlanks;
  static constexpr std::size_t kLineBatch = 16 * 1024;
  static constexpr char kBlanks[kMaxBlanks + 1] =
      "                                                                ";

  // The bytes of a run of count blanks (1 to kMaxBlanks) in a file of kind, at out (with
  // kMaxBlanks bytes of room); returns their length.
  static std::size_t BlanksCode(BulletinKind kind, int count, char* out) {
    switch (kind) {
      case BulletinKind::Ascii:
        std::memcpy(out, kBlanks, kMaxBlanks);
        return static_cast<std::size_t>(count);
      case BulletinKind::Ansi:
        return AnsiFile::BlanksCode(static_cast<std::int16_t>(count), out);
      case BulletinKind::Avatar:
        return AvatarFile::RepeatCode(' ', static_cast<std::int16_t>(count), out);
    }
    return 0;
  }

  // A listed line is built whole, in place in the file's buffer where it fits, and written in
  // one step, with the bytes the file's own SetColour, PutChars(' ') and WriteString would write
  // piece by piece: the listed lines are most of a bulletin's bytes. Pieces are copied in
  // fixed-size steps; what a step puts beyond a piece's end is overwritten by the next piece or
  // left out of the line.
  class Line {
   public:
    explicit Line(BulletinFile& file) : m_File(file) {
      file.EndLines();
      char* space = file.m_File->WriteSpace(kMaxLine);
      m_Start = space ? space : m_Spare;
      m_End = m_Start;
    }
    Line(const Line&) = delete;

    void Colour(std::uint16_t colour) { m_File.Colour(colour); }
    // count from 1 to kMaxBlanks.
    void Blanks(int count) {
      FlushColour();
      m_End += BlanksCode(m_File.m_Kind, count, m_End);
    }
    void Name(const ShownEntry& entry) {
      FlushColour();
      entry.CopyName(m_End);
      m_End += entry.length;
    }
    void Count(std::uint16_t count) {
      FlushColour();
      m_End = std::to_chars(m_End, m_End + 5, count).ptr;
    }
    // The line end, and the line written.
    void End() {
      std::memcpy(m_End, m_File.LineEnd(), 2);
      m_End += 2;
      const std::size_t length = static_cast<std::size_t>(m_End - m_Start);
      if (m_Start == m_Spare)
        m_File.m_File->Write(m_Spare, static_cast<std::int16_t>(length));
      else
        m_File.m_File->Wrote(length);
    }

   private:
    void FlushColour() {
      if (m_File.m_Colours && m_File.m_Colours->ColourPending())
        m_End += m_File.m_Colours->PendingColourCode(m_End);
    }

    BulletinFile& m_File;
    char* m_Start;
    char* m_End;
    char m_Spare[kMaxLine];  // where the file's buffer has no room
  };

  const Settings& m_Settings;
  Bulletin m_Bulletin;
  BulletinKind m_Kind;
  // How a non-writer's line starts, by the length of the name, once the listed names' colour is
  // current: most lines are then three copies.
  struct LineStart {
    char bytes[kMaxBlanks];
    std::size_t length = 0;
  };
  LineStart m_NonWriterStarts[kNameLength + 1];
  struct Lines {
    char* start = nullptr;
    char* end = nullptr;
    char* limit = nullptr;
  } m_Lines;
  std::unique_ptr<RecordFile> m_File;
  TextFile* m_Text = nullptr;  // the plain and the ANSI kinds
  AvatarFile* m_Avatar = nullptr;
  ColourWriter* m_Colours = nullptr;  // the ANSI and Avatar kinds
  long m_Listed = 0;
};

bool BulletinFile::Open() {
  RecordFile& file = *m_File;
  if (!file.Open(-1))
    return false;
  if (m_Colours)
    m_Colours->ClearScreen();
  file.WriteLine("");

  Colour(Top() ? m_Settings.TOPWRITERSTITLECOLOUR : m_Settings.NONWRITERSTITLECOLOUR);
  Blanks(29);
  file.Printf(Top() ? "%s Top Writers" : "%s Non Writers", "QUILLBOARD");
  file.WriteLine("");

  Colour(Top() ? m_Settings.TOPWRITERSTITLEUNDERLINECOLOUR
               : m_Settings.NONWRITERSTITLEUNDERLINECOLOUR);
  Blanks(28);
  file.PutChar(kSingleRule);
  file.PutChars(kDoubleRule, 22);
  file.PutChar(kSingleRule);
  file.WriteLine("");
  file.WriteLine("");

  if (Top()) {
    Colour(m_Settings.TOPWRITERSUSERNAMETITLECOLOUR);
    Blanks(14);
    file.WriteString("Username");
    Blanks(33);
    Colour(m_Settings.TOPWRITERSONELINERSTITLECOLOUR);
    file.WriteLine("Oneliners");
  } else {
    Colour(m_Settings.NONWRITERSUSERNAMETITLECOLOUR);
    Blanks(36);
    file.WriteLine("Username");
  }

  Colour(Top() ? m_Settings.TOPWRITERSMAINUNDERLINECOLOUR
               : m_Settings.NONWRITERSMAINUNDERLINECOLOUR);
  MainRule();
  return true;
}

void BulletinFile::Take(const ShownEntry& entry) {
  if (Top() ? entry.count == 0 : entry.count != 0 || entry.length == 0)
    return;
  if (Top())
    TakeWriter(entry);
  else
    TakeNonWriter(entry);
}

void BulletinFile::NonWriterLine(const ShownEntry& entry) {
  Colour(m_Settings.NONWRITERSUSERNAMECOLOUR);
  Line line(*this);
  line.Blanks(40 - static_cast<int>(entry.length) / 2);
  line.Name(entry);
  line.End();
}

// The name from column 15, the count ending in column 64.
void BulletinFile::TakeWriter(const ShownEntry& entry) {
  ++m_Listed;
  const int digits = entry.count < 10      ? 1
                     : entry.count < 100   ? 2
                     : entry.count < 1000  ? 3
                     : entry.count < 10000 ? 4
                                           : 5;
  Line line(*this);
  line.Colour(m_Settings.TOPWRITERSUSERNAMECOLOUR);
  line.Blanks(14);
  line.Name(entry);
  line.Blanks(50 - static_cast<int>(entry.length) - digits);
  line.Colour(m_Settings.TOPWRITERSONELINERSCOLOUR);
  line.Count(entry.count);
  line.End();
}

bool BulletinFile::Finish() {
  EndLines();
  RecordFile& file = *m_File;
  Colour(Top() ? m_Settings.TOPWRITERSMAINUNDERLINECOLOUR
               : m_Settings.NONWRITERSMAINUNDERLINECOLOUR);
  MainRule();

  // The closing lines take the top writers' colours in both bulletins.
  char total[64];
  std::snprintf(
      total, sizeof total,
      Top() ? "%li users have written a oneliner" : "%li users have not written a oneliner",
      m_Listed);
  Colour(m_Settings.TOPWRITERSTITLECOLOUR);
  Blanks(40 - static_cast<int>(std::strlen(total)) / 2);
  file.WriteLine(total);

  Colour(m_Settings.TOPWRITERSMAINUNDERLINECOLOUR);
  Blanks(17);
  file.PutChars(kSingleRule, 44);
  file.Close();
  return m_Text ? m_Text->WroteWhole() : m_Avatar->WroteWhole();
}

bool WriteBulletin(const Settings& settings, Bulletin bulletin, BulletinKind kind,
                   RankingSource& ranking) {
  BulletinFile file(settings, bulletin, kind);
  if (!file.Open())
    return false;
  ranking.ForEachEntry([&file](const RankingEntry& entry) { file.Take(ShownEntry(entry)); });
  return file.Finish();
}

}  // namespace

bool WriteTopWritersBulletin(const Settings& settings, BulletinKind kind, RankingSource& ranking) {
  return WriteBulletin(settings, Bulletin::TopWriters, kind, ranking);
}

bool WriteNonWritersBulletin(const Settings& settings, BulletinKind kind, RankingSource& ranking) {
  return WriteBulletin(settings, Bulletin::NonWriters, kind, ranking);
}

void GenerateBulletins(const Settings& settings, RankingSource& ranking,
                       const BulletinProgress& progress, const BulletinLog& log) {
  struct Started {
    const Plan* plan;
    std::unique_ptr<BulletinFile> file;
  };
  std::vector<Started> started;
  for (const Plan& plan : kPlans) {
    if (!(settings.*plan.bits & plan.bit))
      continue;
    if (progress)
      progress(settings.*plan.progress);
    auto file = std::make_unique<BulletinFile>(settings, plan.bulletin, plan.kind);
    if (file->Open())
      started.push_back({&plan, std::move(file)});
    else if (log)
      log(plan.error);
  }
  if (started.empty())
    return;
  // One walk feeds every file, so the ranking can be streamed from one pass over the users.
  std::vector<BulletinFile*> top, non;
  for (Started& s : started)
    (s.plan->bulletin == Bulletin::TopWriters ? top : non).push_back(s.file.get());
  ranking.ForEachEntry([&top, &non](const RankingEntry& entry) {
    if (entry.count == 0 && entry.name.empty())
      return;
    const ShownEntry shown(entry);
    if (entry.count > 0) {
      for (BulletinFile* file : top)
        file->TakeWriter(shown);
    } else {
      for (BulletinFile* file : non)
        file->TakeNonWriter(shown);
    }
  });
  for (Started& s : started) {
    if (!s.file->Finish() && log)
      log(s.plan->error);
  }
}
