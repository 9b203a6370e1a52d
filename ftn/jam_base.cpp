#include "ftn/jam_base.h"

#include <cstring>

#include "datastore/little_endian.h"

namespace {

constexpr std::uint8_t kSignature[4] = {'J', 'A', 'M', 0};

}  // namespace

void JamFixedHeader::Encode(std::uint8_t* out) const {
  std::memset(out, 0, kSize);
  std::memcpy(out, kSignature, 4);
  PutUint32(out + 4, dateCreated);
  PutUint32(out + 8, modCounter);
  PutUint32(out + 12, activeMsgs);
  PutUint32(out + 16, passwordCrc);
  PutUint32(out + 20, baseMsgNum);
}

bool JamFixedHeader::Decode(const std::uint8_t* in, JamFixedHeader& header) {
  if (std::memcmp(in, kSignature, 4) != 0)
    return false;
  header.dateCreated = GetUint32(in + 4);
  header.modCounter = GetUint32(in + 8);
  header.activeMsgs = GetUint32(in + 12);
  header.passwordCrc = GetUint32(in + 16);
  header.baseMsgNum = GetUint32(in + 20);
  return true;
}

void JamMessageHeader::Encode(std::uint8_t* out) const {
  std::memcpy(out, kSignature, 4);
  PutUint16(out + 4, revision);
  PutUint16(out + 6, reservedWord);
  const std::uint32_t fields[] = {
      subfieldLen, timesRead,   msgIdCrc,     replyCrc,      replyTo,       reply1st,
      replyNext,   dateWritten, dateReceived, dateProcessed, messageNumber, attribute,
      attribute2,  offset,      txtLen,       passwordCrc,   cost};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    PutUint32(out + 8 + 4 * i, fields[i]);
}

bool JamMessageHeader::Decode(const std::uint8_t* in, JamMessageHeader& header) {
  if (std::memcmp(in, kSignature, 4) != 0)
    return false;
  header.revision = GetUint16(in + 4);
  header.reservedWord = GetUint16(in + 6);
  std::uint32_t* const fields[] = {
      &header.subfieldLen,  &header.timesRead,     &header.msgIdCrc,      &header.replyCrc,
      &header.replyTo,      &header.reply1st,      &header.replyNext,     &header.dateWritten,
      &header.dateReceived, &header.dateProcessed, &header.messageNumber, &header.attribute,
      &header.attribute2,   &header.offset,        &header.txtLen,        &header.passwordCrc,
      &header.cost};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    *fields[i] = GetUint32(in + 8 + 4 * i);
  return true;
}

std::string EncodeJamSubfields(const std::vector<JamSubfield>& subfields) {
  std::string bytes;
  for (const JamSubfield& subfield : subfields) {
    std::uint8_t head[8];
    PutUint16(head, subfield.loId);
    PutUint16(head + 2, subfield.hiId);
    PutUint32(head + 4, static_cast<std::uint32_t>(subfield.data.size()));
    bytes.append(reinterpret_cast<const char*>(head), sizeof head);
    bytes += subfield.data;
  }
  return bytes;
}

bool DecodeJamSubfields(const std::uint8_t* in, std::size_t size,
                        std::vector<JamSubfield>& subfields) {
  subfields.clear();
  std::size_t at = 0;
  while (at < size) {
    if (size - at < 8)
      return false;
    JamSubfield subfield;
    subfield.loId = GetUint16(in + at);
    subfield.hiId = GetUint16(in + at + 2);
    const std::uint32_t length = GetUint32(in + at + 4);
    at += 8;
    if (length > size - at)
      return false;
    subfield.data.assign(reinterpret_cast<const char*>(in + at), length);
    at += length;
    subfields.push_back(std::move(subfield));
  }
  return true;
}

std::uint32_t JamCrc(std::string_view text) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char c : text) {
    std::uint8_t byte = static_cast<std::uint8_t>(c);
    if (byte >= 'A' && byte <= 'Z')
      byte = static_cast<std::uint8_t>(byte + ('a' - 'A'));
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}
