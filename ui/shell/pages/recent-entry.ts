/**
 * The folder shown beside a recent entry: the path up to its last "/", with a leading home folder
 * ("/home/<name>" or "/Users/<name>") shortened to "~"; nothing for an entry directly under "/".
 */
export function recentDir(path: string): string {
  const slash = path.lastIndexOf('/');
  if (slash <= 0) return '';
  return path.slice(0, slash).replace(/^\/(?:home|Users)\/[^/]+(?=\/|$)/, '~');
}
