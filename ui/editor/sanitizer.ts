import DOMPurify, { type DOMPurify as Purifier, type WindowLike } from 'dompurify';

/**
 * A sanitiser with the default configuration that also replaces every image not embedded as a data URI
 * by a placeholder, so the preview loads nothing from files or the network. `blockedText` gives the
 * placeholder's text for the image's alternative text (or source); it is set as text, never as HTML.
 */
export function createPurifier(window: WindowLike, blockedText: (alt: string) => string): Purifier {
  const purifier = DOMPurify(window);
  purifier.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeName !== 'IMG') return;
    const image = node as Element;
    const src = image.getAttribute('src') ?? '';
    if (src.startsWith('data:')) return;
    const placeholder = image.ownerDocument.createElement('span');
    placeholder.className = 'ruvo-blocked-image';
    placeholder.textContent = blockedText(image.getAttribute('alt') || src || 'image');
    image.replaceWith(placeholder);
  });
  return purifier;
}
