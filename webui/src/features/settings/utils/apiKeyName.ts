// A new API key's name: required, at most 32 characters.
export const API_KEY_NAME_MAX = 32;

export function apiKeyNameError(name: string): string | null {
  const trimmed = name.trim();
  if (!trimmed) return 'Please enter a name for your API key';
  if (trimmed.length > API_KEY_NAME_MAX) return 'API key must be 32 characters or less';
  return null;
}
