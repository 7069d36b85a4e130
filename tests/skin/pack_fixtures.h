#pragma once

// Image pack fixtures built without the pack writer: hand-made bodies,
// sealed with Qt's own SHA-1 and a mask loop of their own.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <cstdint>
#include <string>

// A 2x2 PNG file of one colour, so that a decoded image tells which file it came from.
inline std::string PngOfColour(const QColor& colour) {
  QImage pixels(2, 2, QImage::Format_RGBA8888);
  pixels.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  pixels.save(&buffer, "PNG");
  return bytes.toStdString();
}

// One 12-byte index record: id, extra, offset, little-endian.
inline std::string PackRecord(std::int32_t id, std::uint32_t extra, std::uint32_t offset) {
  std::string record;
  for (const std::uint32_t field : {static_cast<std::uint32_t>(id), extra, offset}) {
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>((field >> (8 * i)) & 0xFF));
  }
  return record;
}

inline std::string Sha1Bytes(const std::string& bytes) {
  return QCryptographicHash::hash(
             QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
             QCryptographicHash::Sha1)
      .toStdString();
}

// The stored form of a plain body: scrambled with its digest, digest appended.
inline std::string SealPack(const std::string& body) {
  const std::string digest = Sha1Bytes(body);
  std::string stored = body;
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] ^= digest[i % 20];
  return stored + digest;
}
