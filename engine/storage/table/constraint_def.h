// engine/storage/table/constraint_def.h
// The constraints of a table: PRIMARY KEY (type 0), UNIQUE (2), NOT NULL (3)
// and CHECK (4). Type 1 and types above 4 do not exist.
//
// Every constraint carries three references (TVSXObjectRef, a name of at most
// 255 characters and an object id): ObjectRef names the constrained field (or,
// for a constraint made from an index, the index) with its id; TableRef.Name
// is the table's name once the table takes its constraint list; FirstRef and
// TableRef.ID are not filled by the engine and are stored as they are.
//  * TVSXConstraintDefCheck adds MinValue and MaxValue (NULL = no bound).
//  * TVSXConstraintDefUnique adds Columns, one reference per key field (field
//    name and field id); TVSXConstraintDefPrimary is a UNIQUE of type 0.
//
// Stream form = the definition header (meta_object_def.h), then, for NOT NULL
// and CHECK (write / read codes: NOT NULL | CHECK):
//   size 4  FirstRef.ID      10240/10249 | 10227/10230
//   size 4  TableRef.ID      10241/10250 | 10228/10231
//   size 4  ObjectRef.ID     10242/10251 | 10229/10232
//   FirstRef.Name, TableRef.Name, ObjectRef.Name, each as a one-byte count
//   N = (length + 1) mod 256 and then N bytes: the length byte and the
//   characters (count, bytes codes: 10243,10244/10252,10253 | 10221,10222/
//   10233,10234; 10245,10246/10254,10255 | 10223,10224/10235,10236;
//   10247,10248/10256,10257 | 10225,10226/10237,10238)
//   CHECK only: MinValue, then MaxValue in the value stream form (variant.h)
// and for UNIQUE and PRIMARY KEY:
//   size 4 each  FirstRef.ID, TableRef.ID, ObjectRef.ID
//                write 30313, 30314, 30328 / read 30303, 30304, 30317
//   the three names, each as a 32-bit N = length + 1, then N bytes (length
//   byte first): write 30315,30316 / 30317,30318 / 30323,30324,
//   read 30305,30306 / 30307,30308 / 30321,30322
//   size 4  column count C   write 30319 / read 30309
//   per column: size 4 ID (30320 / 30310), then the name as above
//   (30321,30322 / 30311,30312)
// ObjectRef.ID is written with 30328: the code 30318 already names the write
// of TableRef's name, with the same message, so a failure could not be told
// apart. Codes shared between a read and a write, or with another failure,
// differ by their messages.
//
// Damaged and impossible forms: a stored length byte longer than the bytes
// that follow it, or a UNIQUE count N above 256, is damaged and raises the
// bytes' read code. A NOT NULL or CHECK reference name of 255 characters has
// no one-byte count (256 mod 256 = 0 would store nothing and read back empty,
// losing the reference): writing one raises the count's write code with
// "Constraint reference name too long: %d characters (at most 254)".
// Threads: see meta_object_def.h.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx {

enum TVSXConstraintType : std::uint8_t {
  ctPrimaryKey = 0,
  ctUnique = 2,
  ctNotNull = 3,
  ctCheck = 4,
};

class TVSXConstraintDef : public TVSXMetaObjectDef {
 public:
  std::uint8_t ConstraintType() const noexcept { return m_constraintType; }

  // Copies the header and, between constraints, the three references.
  void Assign(const TVSXMetaObjectDef& source) override;
  // True when constraint is of this one's class and Assign(constraint) would
  // leave this definition as it is. A check's bounds count as the same only
  // when both are NULL in both (the values are not compared).
  virtual bool HoldsSameAs(const TVSXConstraintDef& constraint) const noexcept;

  TVSXObjectRef& FirstRef() noexcept { return m_firstRef; }
  const TVSXObjectRef& FirstRef() const noexcept { return m_firstRef; }
  TVSXObjectRef& TableRef() noexcept { return m_tableRef; }
  const TVSXObjectRef& TableRef() const noexcept { return m_tableRef; }
  TVSXObjectRef& ObjectRef() noexcept { return m_objectRef; }
  const TVSXObjectRef& ObjectRef() const noexcept { return m_objectRef; }

 protected:
  explicit TVSXConstraintDef(std::uint8_t constraintType) noexcept : m_constraintType(constraintType) {}

 private:
  std::uint8_t m_constraintType;
  TVSXObjectRef m_firstRef;
  TVSXObjectRef m_tableRef;
  TVSXObjectRef m_objectRef;
};

class TVSXConstraintDefNotNull : public TVSXConstraintDef {
 public:
  TVSXConstraintDefNotNull() noexcept : TVSXConstraintDef(ctNotNull) {}
  void LoadFromStream(platform::TStream& stream) override;
  void SaveToStream(platform::TStream& stream) const override;
};

class TVSXConstraintDefCheck : public TVSXConstraintDef {
 public:
  TVSXConstraintDefCheck() noexcept : TVSXConstraintDef(ctCheck) {}
  void Assign(const TVSXMetaObjectDef& source) override;
  bool HoldsSameAs(const TVSXConstraintDef& constraint) const noexcept override;
  void LoadFromStream(platform::TStream& stream) override;
  void SaveToStream(platform::TStream& stream) const override;

  TVSXVariant& MinValue() noexcept { return m_minValue; }
  const TVSXVariant& MinValue() const noexcept { return m_minValue; }
  TVSXVariant& MaxValue() noexcept { return m_maxValue; }
  const TVSXVariant& MaxValue() const noexcept { return m_maxValue; }

 private:
  TVSXVariant m_minValue;
  TVSXVariant m_maxValue;
};

class TVSXConstraintDefUnique : public TVSXConstraintDef {
 public:
  TVSXConstraintDefUnique() noexcept : TVSXConstraintDef(ctUnique) {}
  void Assign(const TVSXMetaObjectDef& source) override;
  bool HoldsSameAs(const TVSXConstraintDef& constraint) const noexcept override;
  void LoadFromStream(platform::TStream& stream) override;
  void SaveToStream(platform::TStream& stream) const override;

  std::vector<TVSXObjectRef>& Columns() noexcept { return m_columns; }
  const std::vector<TVSXObjectRef>& Columns() const noexcept { return m_columns; }

 protected:
  explicit TVSXConstraintDefUnique(std::uint8_t constraintType) noexcept : TVSXConstraintDef(constraintType) {}

 private:
  std::vector<TVSXObjectRef> m_columns;
};

class TVSXConstraintDefPrimary : public TVSXConstraintDefUnique {
 public:
  TVSXConstraintDefPrimary() noexcept : TVSXConstraintDefUnique(ctPrimaryKey) {}
};

}  // namespace vsx
