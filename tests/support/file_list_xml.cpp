/*
 * Renders a file list as the XML that an update server publishes: one "file" element per entry, in
 * the given order, with every attribute written as it stands and CRLF line ends throughout.
 */
#include "tests/support/file_list_xml.h"

namespace zel {

std::string FileListXml(const std::string& id, const std::vector<ListEntry>& entries) {
  // The ID goes straight into the root element's attribute, and each element below is indented by
  // two blanks.
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<filelist ID=\"" + id + "\">\r\n";
  for (const auto& e : entries) {
    xml += "  <file MD5=\"" + e.md5 + "\" name=\"" + e.name + "\" localpath=\"" + e.localpath + "\" remotepath=\"" +
           e.remotepath + "\" restart=\"" + std::to_string(e.restart) + "\" type=\"" + std::to_string(e.type) +
           "\" version=\"" + e.version + "\" zipsize=\"" + std::to_string(e.zipsize) + "\" filesize=\"" +
           std::to_string(e.filesize) + "\"/>\r\n";
  }
  return xml + "</filelist>\r\n";
}

}  // namespace zel
