import type { LucideIconData } from 'lucide-angular';

/**
 * The path data of an icon drawn with paths only, as the rows of long lists draw their icons once for
 * every row instead of as an icon component each.
 */
export function iconPaths(icon: LucideIconData): string[] {
  return icon.filter(([tag]) => tag === 'path').map(([, attributes]) => String(attributes['d']));
}
