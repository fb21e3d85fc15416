export function App() {
  return (
    <main>
      <h1>Quellmoth</h1>
    </main>
  );
}
