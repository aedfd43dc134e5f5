#pragma once
// The banner's face: one line per alarm (time, source, message), newest first, coloured by state
// with a stripe in the colour of its priority; as many lines as fit.

#include <QWidget>
#include <vector>

#include "automation/alarmlines.h"

namespace alarmbanner {

class BannerFace : public QWidget {
 public:
  explicit BannerFace(QWidget* parent);

  void setLines(std::vector<automation::AlarmLine> lines);
  const std::vector<automation::AlarmLine>& lines() const { return m_lines; }
  int lineHeight() const;
  // How many lines the face has room for (at least 1).
  int linesThatFit() const;
  // A line as it is written on the face.
  static QString lineText(const automation::AlarmLine& line);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<automation::AlarmLine> m_lines;
};

}  // namespace alarmbanner
