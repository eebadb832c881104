"""The error of a scene text that does not parse."""


class SceneError(ValueError):
    """A scene text that does not parse: line and column (from 1; the column
    counts UTF-8 bytes) and reason, as gradient_render reports them."""

    def __init__(self, line: int, column: int, reason: str) -> None:
        super().__init__(line, column, reason)
        self.line = line
        self.column = column
        self.reason = reason

    def __str__(self) -> str:
        return f"{self.line}:{self.column}: {self.reason}"
