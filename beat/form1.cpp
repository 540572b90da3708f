// The companion program's window (placeholder until it lands).
namespace kei {}
