// A scratch file holding text, positioned at its start, for readers and
// writers of line-format files.
#pragma once

#include <cstdio>
#include <string>

class FileText {
public:
    explicit FileText(const std::string& text = "") : fp_(tmpfile())
    {
        fputs(text.c_str(), fp_);
        rewind(fp_);
    }
    ~FileText() { fclose(fp_); }
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    FILE* fp() const { return fp_; }
    // Everything in the file; the position goes back to the start.
    std::string all()
    {
        rewind(fp_);
        std::string text;
        for (int c; (c = fgetc(fp_)) != EOF;)
            text += char(c);
        rewind(fp_);
        return text;
    }

private:
    FILE* fp_;
};
