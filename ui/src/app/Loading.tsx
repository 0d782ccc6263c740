/** The window while the frame or a front screen is not there yet. */
export function LoadingScreen() {
  return <div className="flex min-h-screen items-center justify-center bg-bg text-text-secondary">Laden...</div>;
}

/** A page's area while the page is not there yet, as a page shows its own first load. */
export function LoadingPage() {
  return <p className="text-text-secondary">Laden...</p>;
}
